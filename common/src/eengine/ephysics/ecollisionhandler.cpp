/*
 * Walks the collected collision infos, static ones first, and passes each to HandleInfo.
 * SetTransform has to run before that, as an info is handled in the frame of its geom.
 * Neighbouring infos of one geom share the call, so the frame is set again only on a change.
 */
#include "eengine/ephysics/ecollisionhandler.h"

#include "ccore/cassert.h"
#include "eengine/ephysics/ecollisionbins.h"
#include "eengine/eworld/egeom.h"
#include "mmath/mmatrix4.h"

void eCollisionHandler::ProcessBins() {
    cASSERTEXPR(m_pBins != nullptr, "m_pBins != NULL", nullptr);
    if (!m_pBins) return;
    if (!(m_nFlags & CHF_SKIPSTATIC)) ProcessStatic();
    if (!(m_nFlags & CHF_SKIPDYNAMIC)) ProcessDynamic();
}

void eCollisionHandler::ProcessStatic() {
    const eGeom* previous = nullptr;
    for (int i = 0; i < m_pBins->GetNumStatic(); ++i) {
        const eCollisionInfo& info = m_pBins->GetStatic(i);
        if (!info.pGeom) continue;
        if (info.pGeom != previous) SetTransform(info.pGeom->GetLocalToWorld());
        previous = info.pGeom;
        HandleInfo(info);
    }
}

void eCollisionHandler::ProcessDynamic() {
    const eGeom* previous = nullptr;
    int previousCollider = -1;
    for (int i = 0; i < m_pBins->GetNumDynamic(); ++i) {
        const eCollisionInfo& info = m_pBins->GetDynamic(i);
        int ignored = -1;
        // IsIgnored can refuse the whole geom by returning true, or just one collider by writing
        // its index to ignored.
        if (!info.pGeom || IsIgnored(info.pGeom, &ignored) || ignored == int(info.nSubIndex)) continue;
        // The collider counts too, since s_pColliderTransform can give each collider of a geom its
        // own frame.
        if (info.pGeom != previous || int(info.nSubIndex) != previousCollider) {
            mMatrix4 frame = info.pGeom->GetLocalToWorld();
            if (s_pColliderTransform) s_pColliderTransform(info.pGeom, info.nSubIndex, frame);
            SetTransform(frame);
        }
        previous = info.pGeom;
        previousCollider = info.nSubIndex;
        HandleInfo(info);
    }
}
