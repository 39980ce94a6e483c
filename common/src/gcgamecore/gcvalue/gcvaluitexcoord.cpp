/*
 * Reads and writes one of the four UV bounds of a control's state sprite. ResolveSprite turns the
 * widget selection and state number into a sprite, and the code table picks the bound: 0 and 1 for
 * the first corner, 2 and 3 for the second. Writes change the eSprite itself, not the control. An
 * unknown coordinate or missing sprite reads 0 and drops the write.
 */
#include "gcgamecore/gcvalue/gcvaluitexcoord.h"

#include "ccore/cassert.h"
#include "ccore/clog.h"
#include "eengine/emodels/esprite.h"
#include "gcgamecore/gcui/gcuicontrol.h"
#include "gcgamecore/gcvalue/gcvaluecodes.h"

cCLASS_STARTUP(gcValUITexCoord);

namespace {
namespace gcUITexCoords {

template <int AXIS>
float First(eSprite& s) {
    return s.m_vUVMin[AXIS];
}
template <int AXIS>
void SetFirst(eSprite& s, float x) {
    s.m_vUVMin[AXIS] = x;
}
template <int AXIS>
float Second(eSprite& s) {
    return s.m_vUVMax[AXIS];
}
template <int AXIS>
void SetSecond(eSprite& s, float x) {
    s.m_vUVMax[AXIS] = x;
}

using Code = gcValueCode<float (*)(eSprite&), void (*)(eSprite&, float)>;
constexpr Code ENTRIES[] = {
    {0, &First<0>, &SetFirst<0>},
    {1, &First<1>, &SetFirst<1>},
    {2, &Second<0>, &SetSecond<0>},
    {3, &Second<1>, &SetSecond<1>},
};
constexpr gcValueCodeTable CODES(ENTRIES);
// Indexed by coordinate code, so the order must match ENTRIES.
constexpr const char* NAMES[] = {"TexCoord1.U", "TexCoord1.V", "TexCoord2.U", "TexCoord2.V"};

}  // namespace gcUITexCoords
}  // namespace

eSprite* gcValUITexCoord::ResolveSprite() const {
    // Held unsigned, a negative state shows up as a huge number, so the one upper bound check
    // covers both ends.
    const uint32_t state = m_nSpriteState;
    const bool inRange = state < uint32_t(gcUIControl::MAX_SPRITES);
    // clang-format off
    cASSERTEXPR(inRange, "( sprite >= 0 ) && ( sprite < MAX_SPRITES )", nullptr);
    // clang-format on
    if (!inRange) return nullptr;
    const gcUIControl* control = Resolve<gcUIControl>();
    if (!control) return nullptr;
    eSprite* sprite = control->GetStateSprites().Get(int(state));
    if (!sprite)
        cLogError("ValUITexCoord: Control [%s] does not have a [%s] sprite", control->GetName(),
                  gcUIControl::StateName(int(state)));
    return sprite;
}

float gcValUITexCoord::Execute() {
    const auto* entry = gcUITexCoords::CODES.Find(m_nCoordinate);
    eSprite* sprite = ResolveSprite();
    return sprite && entry ? entry->m_pRead(*sprite) : 0.0f;
}

void gcValUITexCoord::SetValue(float value) {
    const auto* entry = gcUITexCoords::CODES.Find(m_nCoordinate);
    eSprite* sprite = ResolveSprite();
    if (!sprite || !entry) return;
    // The current bound is read as the starting point for Smooth, so both functions of an entry
    // must address the same field.
    entry->m_pAssign(*sprite, Smooth(m_bSmooth, m_fSmoothing, value, entry->m_pRead(*sprite)));
}

#if !defined(KG_FINAL)
void gcValUITexCoord::Describe(cTextWriter& text) const {
    m_Widget.Describe(text);
    text.Append(".");
    // States outside 0 to 2 go to StateName as -1, and the coordinate is tested before it indexes
    // NAMES.
    text.Append(gcUIControl::StateName(m_nSpriteState < 3u ? int(m_nSpriteState) : -1));
    text.Append(".");
    text.Append(m_nCoordinate < 4u ? gcUITexCoords::NAMES[m_nCoordinate] : "???");
}
#endif
