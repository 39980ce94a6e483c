#pragma once
// Whether a selection of any kind gives an object.

#include <cstdint>

#include "ccore/cbaseptr.h"
#include "gcgamecore/gcscript/gcdesiredobject.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValObjectIsValid : public gcExpressionT<gcValObjectIsValid, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValObjectIsValid";
    static constexpr const char* DISPLAY_NAME = "Object Is Valid";
    static constexpr int TYPE_ID = 444;
    static constexpr uint32_t VERSION = 1;

    explicit gcValObjectIsValid(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // 1.0 when the selection gives an object; never reported.
    float Execute() override;
#if !defined(KG_FINAL)
    // "<selection>.IsValid( [<class>] )", or "<none>.IsValid( )" for an empty selection.
    void Describe(cTextWriter& text) const override;
#endif

    cBasePtr<gcDesiredObject> m_pObject{this};

    struct Record;
};

struct gcValObjectIsValid::Record
    : cRecord<gcValObjectIsValid, gcValue, gcValObjectIsValid::VERSION, gcValObjectIsValid::VERSION,
              cField<&gcValObjectIsValid::m_pObject>> {};
