#pragma once
// Whether the selection gives an entity, optionally one made from a given template.

#include <cstdint>

#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcentity/gcdesiredentitytemplate.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValEntityIsValid : public gcExpressionT<gcValEntityIsValid, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValEntityIsValid";
    static constexpr const char* DISPLAY_NAME = "Entity Is Valid";
    static constexpr int TYPE_ID = 228;
    static constexpr uint32_t VERSION = 2;

    explicit gcValEntityIsValid(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // 1.0 when the selection gives an entity and, when checked, the template selection gives its
    // template; nothing is reported.
    float Execute() override;
#if !defined(KG_FINAL)
    // ".IsValidEntity( ", the template's text and " " when checked, then ")", after the entity's text.
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredEntity m_Entity{this};
    bool m_bCheckTemplate = false;
    gcDesiredEntityTemplate m_Template{this};

    struct Record;
};

struct gcValEntityIsValid::Record
    : cRecord<gcValEntityIsValid, gcValue, gcValEntityIsValid::VERSION, gcValEntityIsValid::VERSION,
              cField<&gcValEntityIsValid::m_Entity>, cField<&gcValEntityIsValid::m_Template>,
              cField<&gcValEntityIsValid::m_bCheckTemplate>> {};
