#pragma once
// Whether the selected object's template lists a search category.

#include <cstdint>

#include "ccore/cbaseptr.h"
#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"
#include "gcgamecore/gcscript/gcdesiredobject.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValObjectHasCategory : public gcExpressionT<gcValObjectHasCategory, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValObjectHasCategory";
    static constexpr const char* DISPLAY_NAME = "Object Has Category";
    static constexpr int TYPE_ID = 307;
    static constexpr uint32_t VERSION = 3;

    explicit gcValObjectHasCategory(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The selection's answer for the entry's category: an entity selection asks its entity (reported
    // when missing); other kinds and an empty selection give 0.0.
    float Execute() override;
#if !defined(KG_FINAL)
    // "<selection>.HasSearchCategory( <entry> )", "<none>" for an empty selection.
    void Describe(cTextWriter& text) const override;
#endif

    cBasePtr<gcDesiredObject> m_pObject{this};
    gcDesiredEnumerationEntry m_Entry{this};

    struct Record;
};

struct gcValObjectHasCategory::Record
    : cRecord<gcValObjectHasCategory, gcValue, gcValObjectHasCategory::VERSION,
              gcValObjectHasCategory::VERSION, cField<&gcValObjectHasCategory::m_pObject>,
              cField<&gcValObjectHasCategory::m_Entry>> {};
