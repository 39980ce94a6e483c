/*
 * Gives scripts a number for a widget's visibility; the inherited widget selection is the only
 * field its record lists.
 */
#pragma once
// Whether a widget is visible in its tree (1 or 0); assigning sets the widget's own flag.

#include "gcgamecore/gcscript/gclvalue.h"
#include "gcgamecore/gcvalue/gcvaluit.h"

class gcValUIVisible : public gcValUIT<gcValUIVisible, gcLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValUIVisible";
    static constexpr const char* DISPLAY_NAME = "UI Visible";
    static constexpr int TYPE_ID = 148;
    static constexpr uint32_t VERSION = 2;

    explicit gcValUIVisible(cBase* owner = nullptr) : gcValUIT(owner) {}

    float Execute() override;
    // Changes no other widget's flag, so a widget assigned 1 can still read 0 through its tree.
    void SetValue(float value) override;
#if !defined(KG_FINAL)
    // Declared only without KG_FINAL, so its definition needs the same guard.
    void Describe(cTextWriter& text) const override;
#endif

    struct Record;
};

struct gcValUIVisible::Record : cRecord<gcValUIVisible, gcLValue, gcValUIVisible::VERSION,
                                        gcValUIVisible::VERSION, cField<&gcValUIVisible::m_Widget>> {};
