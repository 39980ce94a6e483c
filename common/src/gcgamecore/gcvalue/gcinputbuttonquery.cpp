/*
 * Answers numbered queries about an input button by finding a reader function in a constant table
 * and calling it. Yes and no come back as 1 and 0, the held time in seconds, and an unknown query
 * as 0.
 */
#include "gcgamecore/gcvalue/gcinputbuttonquery.h"

#include "eengine/einput/einputbutton.h"
#include "gcgamecore/gcvalue/gcvaluecodes.h"

namespace {

float Truth(bool b) { return b ? 1.0f : 0.0f; }
float Pressed(const eInputButton& b) { return Truth(b.IsPressed()); }
float Value(const eInputButton& b) { return b.GetValue(); }
float Released(const eInputButton& b) { return Truth(b.IsReleased()); }
float Double(const eInputButton& b) { return Truth(b.IsDouble()); }
float Held(const eInputButton& b) { return b.GetHeldTime().GetSeconds(); }

using Code = gcValueCode<float (*)(const eInputButton&)>;
constexpr Code ENTRIES[] = {{0, &Pressed}, {1, &Value}, {2, &Released},
                            {3, &Double},  {4, &Value}, {5, &Held}};
constexpr gcValueCodeTable CODES(ENTRIES);
// A query added to only the table or only the count stops the build.
static_assert(decltype(CODES)::SIZE == gcINPUT_BUTTON_QUERIES);

}  // namespace

float gcReadInputButton(uint32_t query, const eInputButton& button) {
    const Code* entry = CODES.Find(query);
    return entry ? entry->m_pRead(button) : 0.0f;
}
