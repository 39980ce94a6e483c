#pragma once
// Whether this machine controls the entity.

#include <cstdint>

#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValEntityIsLocallyControlled : public gcExpressionT<gcValEntityIsLocallyControlled, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValEntityIsLocallyControlled";
    static constexpr const char* DISPLAY_NAME = "Entity Is Locally Controlled";
    static constexpr int TYPE_ID = 415;
    static constexpr uint32_t VERSION = 1;

    explicit gcValEntityIsLocallyControlled(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // 1.0 when this machine controls the entity; 0.0 otherwise and without one (reported).
    float Execute() override;
#if !defined(KG_FINAL)
    // ".IsLocallyControlled( )" after the entity's text.
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredEntity m_Entity{this};

    struct Record;
};

struct gcValEntityIsLocallyControlled::Record
    : cRecord<gcValEntityIsLocallyControlled, gcValue, gcValEntityIsLocallyControlled::VERSION,
              gcValEntityIsLocallyControlled::VERSION, cField<&gcValEntityIsLocallyControlled::m_Entity>> {};
