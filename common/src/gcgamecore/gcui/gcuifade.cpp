/*
 * Runs a timed screen fade as a level between 0 and 1. Start sets direction, duration and an
 * optional completion event; Update moves the level and raises that event once when the time is
 * up. A finished cover stays active at level 1, while a finished uncover switches itself off.
 */
#include "gcgamecore/gcui/gcuifade.h"

#include <algorithm>

#include "ccore/cassert.h"
#include "ccore/clog.h"
#include "ccore/cmempool.h"
#include "ccore/cobject.h"
#include "eengine/erender/espritemtl.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

void gcUIFade::Start(bool cover, bool reset, cHandleT<eSpriteMtl> material, float barSize, cTime duration,
                     gcEvent* completion, cHandle initiator, float parameter) {
    cASSERTEXPR(material.Get() != nullptr, "hMaterial", nullptr);
    if (cover) {
        m_nFlags = (m_nFlags | UIFADE_COVER) & ~UIFADE_SKIPNEXT;
        if (reset) m_fLevel = 0.0f;
    } else {
        m_nFlags = (m_nFlags & ~UIFADE_COVER) | UIFADE_SKIPNEXT;
        if (reset) m_fLevel = 1.0f;
    }
    m_nFlags |= UIFADE_ACTIVE;
    m_hMaterial = material;
    m_fBarSize = barSize;
    m_tRemaining = duration;
    // Two frame steps shorter than the duration, so the level reaches its target a little before
    // the time ends. With a frame step of 16, a duration of 500 gives 468.
    m_tStep = cTime(std::max(0, duration.GetTicks() - 2 * cTime::GetFrameStep().GetTicks()));
    m_pCompletion = completion && !completion->IsEmpty() ? completion : nullptr;
    m_hInitiator = initiator;
    m_fParameter = parameter;
}

eSpriteMtl* gcUIFade::GetMaterial() const { return m_hMaterial.Get(); }

void gcUIFade::Update(cTime elapsed) {
    if (!IsActive()) return;
    // Set by Start for an uncover only: the first update passes without using up time.
    if (m_nFlags & UIFADE_SKIPNEXT) {
        m_nFlags &= ~UIFADE_SKIPNEXT;
        return;
    }
    m_tRemaining -= elapsed.GetTicks();
    // A very short fade has no usable step; its level then holds until done sets the end value.
    const float step = m_tStep.GetTicks() < 1 ? 0.0f : float(elapsed.GetTicks()) / float(m_tStep.GetTicks());
    const bool done = m_tRemaining.GetTicks() < 1;
    if (m_nFlags & UIFADE_COVER) {
        m_fLevel = done ? 1.0f : std::min(1.0f, m_fLevel + step);
    } else {
        m_fLevel = done ? 0.0f : std::max(0.0f, m_fLevel - step);
        if (done) m_nFlags &= ~UIFADE_ACTIVE;
    }
    if (!done || !m_pCompletion) return;
    gcEvent* completion = m_pCompletion;
    // Cleared before the event is raised, so a handler that calls Start again does not lose its
    // new completion.
    m_pCompletion = nullptr;
    gcEventParams params(m_hInitiator.Get());
    gcScriptFrame frame(m_fParameter);
    completion->Raise(params, frame);
}

// The completion is a raw pointer, so it must be dropped before its pool goes away; the fade
// itself runs on.
void gcUIFade::OnPoolReset(cMemPool* pool, uint32_t marks) {
    if (!cMemPool::Contains(m_pCompletion, pool, marks)) return;
    if (!m_pCompletion->IsEmpty())
        cLogWarning("MemPool [%s] containing UI OnFadeCompleted is being deleted.",
                    pool ? pool->GetName() : "???");
    m_pCompletion = nullptr;
}
