/*
 * Lets a script read a check box as 1 or 0 and set it, where any non-zero value checks it and an
 * unresolved box reads 0 and ignores writes.
 */
#include "gcgamecore/gcvalue/gcvaluichecked.h"

#include "gcgamecore/gcui/gcuicheckbox.h"

cCLASS_STARTUP(gcValUIChecked);

float gcValUIChecked::Execute() {
    const gcUICheckBox* box = Resolve<gcUICheckBox>();
    return box && box->IsChecked() ? 1.0f : 0.0f;
}

void gcValUIChecked::SetValue(float value) {
    if (gcUICheckBox* box = Resolve<gcUICheckBox>()) box->SetChecked(value != 0.0f);
}

#if !defined(KG_FINAL)
void gcValUIChecked::Describe(cTextWriter& text) const { DescribeAs(text, ".Checked"); }
#endif
