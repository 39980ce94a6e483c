#pragma once
// Runs its body once for each widget of a widget group, row by row and cell by cell.

#include <cstdint>

#include "gcgamecore/gcaction/gcuiwidgetaction.h"
#include "gcgamecore/gcscript/gcexpressionlist.h"
#include "gcgamecore/gcui/gcuiwidgetgroup.h"

class gcDoUIWidgetForEach : public gcUIWidgetActionT<gcDoUIWidgetForEach, gcUIWidgetGroup> {
public:
    static constexpr const char* TYPE_NAME = "gcDoUIWidgetForEach";
    static constexpr const char* DISPLAY_NAME = "UI For Each Widget in Group";
    static constexpr int TYPE_ID = 466;
    static constexpr uint32_t VERSION = 1;

    explicit gcDoUIWidgetForEach(cBase* owner = nullptr) : gcUIWidgetActionT(owner) {}

    // The body once per widget, rows then columns, each cell's ring as it stood when the cell began
    // (a widget that has gone since is skipped); a break or return ends the whole loop, and so does
    // the group's dialog going or closing. The last body's result; 0.0 outside a script or with
    // "ForEachWidget: Selects invalid widget group".
    float Execute() override;
#if !defined(KG_FINAL)
    void Describe(cTextWriter& text) const override;
#endif

    gcExpressionList m_body{this};

    struct Record;
    using Lists = gcActionLists<&gcDoUIWidgetForEach::m_body>;
};

struct gcDoUIWidgetForEach::Record
    : cRecord<gcDoUIWidgetForEach, gcAction, gcDoUIWidgetForEach::VERSION, 1,
              cField<&gcDoUIWidgetForEach::m_widget>, cField<&gcDoUIWidgetForEach::m_body>> {};
