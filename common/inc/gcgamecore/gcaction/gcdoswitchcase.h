#pragma once
// One case of a switch: up to three values compared with the switch value, and the actions that
// run when one equals it. The record holds the list before the values; visits take the values
// first.

#include <cstdint>

#include "ccore/cbaseptr.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressionlist.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcDoSwitchCase : public gcExpressionT<gcDoSwitchCase, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoSwitchCase";
    static constexpr const char* DISPLAY_NAME = "Switch Case";
    static constexpr int TYPE_ID = 215;
    static constexpr uint32_t VERSION = 1;
    static constexpr int MAX_CONDITIONS = 3;

    explicit gcDoSwitchCase(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Scans the values in slot order up to the first empty slot: when one equals the switch value
    // (IEEE equality, so NaN never matches), runs the actions and answers 1.0; otherwise 0.0.
    // 0.0 outside a script, with nothing evaluated.
    float Execute() override;
#if !defined(KG_FINAL)
    // Name first, a blank, the values joined by ", ".
    int GetFlags() const override { return DF_FUNCTION | DF_BLANK; }
    uint32_t GetColor() const override { return 0xff808000u; }
    // "case".
    void Describe(cTextWriter& text) const override;
    // The action line and ":".
    void DescribeLine(cTextWriter& text) const override;
#endif

    gcExpressionList m_actions{this};
    cBasePtr<gcValue> m_pCondition0{this};
    cBasePtr<gcValue> m_pCondition1{this};
    cBasePtr<gcValue> m_pCondition2{this};

    using Params =
        gcParams<&gcDoSwitchCase::m_pCondition0, &gcDoSwitchCase::m_pCondition1,
                 &gcDoSwitchCase::m_pCondition2>::Bound<"( nIndex >= 0 ) && ( nIndex < MAX_CONDITIONS )">;
    using Lists = gcActionListOnly<&gcDoSwitchCase::m_actions>;
    struct Record;
    struct VisitOrder;
};

struct gcDoSwitchCase::Record
    : cRecord<gcDoSwitchCase, gcAction, gcDoSwitchCase::VERSION, 1, cField<&gcDoSwitchCase::m_actions>,
              cField<&gcDoSwitchCase::m_pCondition0>, cField<&gcDoSwitchCase::m_pCondition1>,
              cField<&gcDoSwitchCase::m_pCondition2>> {};
struct gcDoSwitchCase::VisitOrder
    : cVisitOrder<gcDoSwitchCase::Record, cField<&gcDoSwitchCase::m_pCondition0>,
                  cField<&gcDoSwitchCase::m_pCondition1>, cField<&gcDoSwitchCase::m_pCondition2>,
                  cField<&gcDoSwitchCase::m_actions>> {};
