#pragma once
// Stores a selected object (null when the selection finds nothing) into one of the running
// script's temporary object slots, which <TempObject1> to <TempObject6> read.

#include <cstdint>

#include "ccore/cbaseptr.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcdesiredobject.h"
#include "gcgamecore/gcscript/gcexpressiont.h"

class gcDoSetEventObject : public gcExpressionT<gcDoSetEventObject, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoSetEventObject";
    static constexpr const char* DISPLAY_NAME = "Set Event Object";
    static constexpr int TYPE_ID = 246;
    static constexpr uint32_t VERSION = 4;

    explicit gcDoSetEventObject(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Resolves the object without reports and stores it into slot m_nIndex: 1.0. A slot outside 0
    // to 5 warns and answers 0.0, as outside a script; nothing is stored then.
    float Execute() override;
#if !defined(KG_FINAL)
    // "??? = " and the reference's text in its type's name, or "<empty>".
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nIndex = 0;
    cBasePtr<gcDesiredObject> m_pObject{this};

    struct Record;
};

struct gcDoSetEventObject::Record
    : cRecord<gcDoSetEventObject, gcAction, gcDoSetEventObject::VERSION, 4,
              cField<&gcDoSetEventObject::m_nIndex>, cField<&gcDoSetEventObject::m_pObject>> {};
