/*
 * Scrolls its text from right to left inside the control's rectangle. m_fScrollOffset is the shift
 * from the control's left edge: Update lowers it, RefreshText puts it back to the right edge, and
 * DrawContent draws the text at that shift under a scissor rectangle.
 */
#include "gcgamecore/gcui/gcuimarqueecontrol.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/erender/evideo_pc.h"
#include "gcgamecore/gcgame/gcmap.h"

cCLASS_NOCOPY(gcUIMarqueeControl, "UI Marquee Control", 191,
              cRecord<gcUIMarqueeControl, gcUITextControl, gcUIMarqueeControl::VERSION,
                      gcUIMarqueeControl::VERSION, cField<&gcUIMarqueeControl::m_nMarqueeFlags>,
                      cField<&gcUIMarqueeControl::m_tPause>, cField<&gcUIMarqueeControl::m_nSpeed>>);

// Copies the scroll offset and pause timer too, so a copy carries on from the same point.
void gcUIMarqueeControl::CopyFrom(const cBase* source) {
    const auto* marquee = DynamicCast<gcUIMarqueeControl>(source);
    if (!marquee || marquee == this) return;
    gcUITextControl::CopyFrom(source);
    m_nMarqueeFlags = marquee->m_nMarqueeFlags;
    m_tPause = marquee->m_tPause;
    m_tPauseTimer = marquee->m_tPauseTimer;
    m_nSpeed = marquee->m_nSpeed;
    m_fScrollOffset = marquee->m_fScrollOffset;
}

void gcUIMarqueeControl::Update(cTime elapsed, gcScriptFrame& frame) {
    // Without a map nothing pauses it.
    if (const gcMap* map = gcMap::Get(); map && map->IsPaused()) return;
    gcUITextControl::Update(elapsed, frame);
    if (elapsed.GetTicks() == 0) return;
    m_tPauseTimer = cTime(m_tPauseTimer.GetTicks() + elapsed.GetTicks());
    // The offset holds until the timer passes m_tPause, both after a text refresh and at the left
    // edge.
    if (m_tPauseTimer.GetTicks() <= m_tPause.GetTicks()) return;
    const float offset = m_fScrollOffset - elapsed.GetSeconds() * float(m_nSpeed);
    // Crossing zero snaps to the edge and restarts the pause: from 3, a step of 5 gives 0, not -2.
    // The next move starts at exactly 0 and falls to the last branch, so it does not pause twice.
    if (m_fScrollOffset > 0.0f && offset <= 0.0f) {
        m_fScrollOffset = 0.0f;
        m_tPauseTimer = cTime();
    } else if (m_fScrollOffset < 0.0f && offset < -GetExtent().x) {
        m_fScrollOffset = GetSize().x;
    } else {
        m_fScrollOffset = offset;
    }
}

bool gcUIMarqueeControl::HasNoHandler(bool which) {
    return which ? false : gcUITextControl::HasNoHandler(which);
}

void gcUIMarqueeControl::GetContentSize(mVector2& size, uint32_t drawFlags) {
    gcUITextControl::GetContentSize(size, drawFlags);
    // The text's width must not widen the control it scrolls in; the measured width stays in the
    // extent, which Update needs.
    size.x = 0.0f;
}

void gcUIMarqueeControl::DrawContent(eCamera* camera, const mVector2& position, const mVector2& size,
                                     float opacity, float scale, float rotation, uint32_t drawFlags) {
    eViewport saved{}, narrowed{};
    mVector4 pixels;
    eVideoPlatform::GetScissorRect(&saved);
    ProjectClipRect(camera, mVector4(position.x, position.y, size.x, size.y), pixels);
    narrowed.nX = static_cast<int32_t>(pixels.x);
    narrowed.nY = static_cast<int32_t>(pixels.y);
    narrowed.nWidth = static_cast<int32_t>(pixels.z);
    narrowed.nHeight = static_cast<int32_t>(pixels.w);
    eVideoPlatform::SetScissorRect(&narrowed);
    gcUITextControl::DrawContent(camera, mVector2(position.x + m_fScrollOffset, position.y), size, opacity,
                                 scale, rotation, drawFlags);
    // Without this, whatever is drawn next would still be clipped to this control.
    eVideoPlatform::SetScissorRect(&saved);
}

void gcUIMarqueeControl::RefreshText() {
    gcUITextControl::RefreshText();
    m_fScrollOffset = GetSize().x;
    m_tPauseTimer = cTime();
}
