/*
 * Exposes a widget's offset, rotation, content offset, cell position and screen position to
 * scripts as single floats. m_nComponent picks an entry in a table of read and assign functions,
 * and the AXIS template argument gives the x and y forms of one function. Codes 5 to 8 are
 * read-only: their assign functions log an error and change nothing.
 */
#include "gcgamecore/gcvalue/gcvaluiposition.h"

#include "ccore/clog.h"
#include "gcgamecore/gcui/gcuiwidgetgroup.h"
#include "gcgamecore/gcvalue/gcvaluecodes.h"
#include "mmath/mscalar.h"

cCLASS_STARTUP(gcValUIPosition);

namespace {
namespace gcUIPositions {

using Widget = gcUIWidget;

template <int AXIS>
float Offset(Widget& w) {
    return w.GetOffset()[AXIS];
}
template <int AXIS>
void SetOffset(Widget& w, float x) {
    // The offset is written as a pair, so the current one is read first to keep the other axis.
    mVector2 offset = w.GetOffset();
    offset[AXIS] = x;
    w.SetOffset(offset);
}
float Rotation(Widget& w) { return w.GetRotation(); }
void SetRotation(Widget& w, float x) { w.SetRotation(mWrapHeading(x)); }
template <int AXIS>
float ContentOffset(Widget& w) {
    // Only widget groups have a content offset; any other widget reads 0, and the setter below
    // leaves it alone.
    const auto* group = DynamicCast<gcUIWidgetGroup>(&w);
    return group ? group->GetContentOffset(AXIS) : 0.0f;
}
template <int AXIS>
void SetContentOffset(Widget& w, float x) {
    if (auto* group = DynamicCast<gcUIWidgetGroup>(&w)) group->SetContentOffset(AXIS, x);
}
template <int AXIS>
float CellPosition(Widget& w) {
    const gcUIWidgetGroup* group = w.GetGroup();
    gcUIWidgetGroup::Cell cell;
    // FindCell fills in cell, so the position may be asked for only after it succeeds; a widget
    // without a group, or not found in it, reads 0.
    if (!group || !group->FindCell(&w, cell.nRow, cell.nColumn)) return 0.0f;
    return group->GetCellPosition(cell)[AXIS];
}
void RefuseCellPosition(Widget& w, float) {
    cLogError("UI [%s] Parent Relative Position cannot be changed!", w.GetName());
}
template <int AXIS>
float ScreenPosition(Widget& w) {
    return w.GetScreenPos()[AXIS];
}
void RefuseScreenPosition(Widget& w, float) {
    cLogError("UI [%s] Current Screen Position cannot be changed!", w.GetName());
}

using Code = gcValueCode<float (*)(Widget&), void (*)(Widget&, float)>;
constexpr Code ENTRIES[] = {
    {0, &Offset<0>, &SetOffset<0>},
    {1, &Offset<1>, &SetOffset<1>},
    {2, &Rotation, &SetRotation},
    {3, &ContentOffset<0>, &SetContentOffset<0>},
    {4, &ContentOffset<1>, &SetContentOffset<1>},
    {5, &CellPosition<0>, &RefuseCellPosition},
    {6, &CellPosition<1>, &RefuseCellPosition},
    {7, &ScreenPosition<0>, &RefuseScreenPosition},
    {8, &ScreenPosition<1>, &RefuseScreenPosition},
};
constexpr gcValueCodeTable CODES(ENTRIES);

}  // namespace gcUIPositions
}  // namespace

float gcValUIPosition::Execute() { return ReadWidgetCode(gcUIPositions::CODES, m_nComponent); }

void gcValUIPosition::SetValue(float value) {
    AssignWidgetCode(Resolve<gcUIWidget>(), gcUIPositions::CODES, m_nComponent, m_bSmooth, m_fSmoothing,
                     value);
}

#if !defined(KG_FINAL)
void gcValUIPosition::Describe(cTextWriter& text) const { DescribeAs(text, ".???"); }
#endif
