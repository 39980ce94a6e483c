#pragma once
// A numbered variable of the selected dialog (its parameters P0..P8, variables V0..V8, hide parameter, show
// time and flags) or of the selected widget (3, 13-16: text length, focusable, pointer over, wrap width,
// literal text).

#include "gcgamecore/gcscript/gclvalue.h"
#include "gcgamecore/gcvalue/gcvaluecodes.h"
#include "gcgamecore/gcvalue/gcvaluit.h"

namespace gcUIVars {
struct Target;
}

class gcValUIVar : public gcValUIT<gcValUIVar, gcLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValUIVar";
    static constexpr const char* DISPLAY_NAME = "UI Variable";
    static constexpr int TYPE_ID = 152;
    static constexpr uint32_t VERSION = 2;

    explicit gcValUIVar(cBase* owner = nullptr) : gcValUIT(owner) {}

    float Execute() override;
    void SetValue(float value) override;
#if !defined(KG_FINAL)
    void Describe(cTextWriter& text) const override;
#endif
    uint32_t m_nVariable = 0;

    struct Record;

private:
    using Entry = gcValueCode<float (*)(const gcUIVars::Target&), void (*)(const gcUIVars::Target&, float)>;
    // The variable's entry with its target resolved (reported when missing); null for neither.
    const Entry* Find(gcUIVars::Target& target) const;
};

struct gcValUIVar::Record : cRecord<gcValUIVar, gcLValue, gcValUIVar::VERSION, gcValUIVar::VERSION,
                                    cField<&gcValUIVar::m_Widget>, cField<&gcValUIVar::m_nVariable>> {};
