/*
 * Places a user interface on a flat canvas in the 3D world. The template supplies the canvas size,
 * the world width and the event raised on arrival in the world, while m_UI holds the dialogs of
 * this one instance. Update passes time to m_UI, Cull queues the geom for drawing, and Draw later
 * renders the dialogs through the local-to-world transform.
 */
#include "gcgamecore/gcui/gcuigeom.h"

#include <cmath>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/crecord.h"
#include "eengine/emodels/esprite.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcui/gcuigeomtemplate.h"
#include "gcgamecore/gcui/gcuiscope.h"
#include "mmath/mfrustum.h"

// No fields of its own: the dialogs in m_UI are not part of the record.
struct gcUIGeom::Record : cRecord<gcUIGeom, eDynamicGeom, gcUIGeom::VERSION, gcUIGeom::VERSION> {};

cCLASS_TYPE(gcUIGeom, "UI Geom", 130, eDynamicGeom);

gcUIGeom::gcUIGeom(cBase* owner) : eDynamicGeom(owner) {}

gcUIGeom::~gcUIGeom() {
    m_UI.CloseAllDialogs();
    m_UI.DestroyPendingDialogs();
}

#if !defined(KG_FINAL)
void gcUIGeom::Write(cFile& file) const { Record::Write(*this, file); }
#endif

bool gcUIGeom::Read(cFile& file, cMemPool* pool) { return Record::Read(*this, file, pool); }

const gcUIGeomTemplate* gcUIGeom::GetSettings() const { return DynamicCast<gcUIGeomTemplate>(GetTemplate()); }

void gcUIGeom::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) eDynamicGeom::Initialize(pool, callBase);
    // Half the diagonal of a square whose side is the world width: a width of 10 gives about 7.07.
    if (const gcUIGeomTemplate* settings = GetSettings())
        SetRadius(std::sqrt(2.0f) * settings->m_fWorldWidth * 0.5f);
}

void gcUIGeom::CopyFrom(const cBase* source) {
    const auto* geom = DynamicCast<gcUIGeom>(source);
    if (!geom || geom == this) return;
    eDynamicGeom::operator=(*geom);
    m_UI.CopyFrom(&geom->m_UI);
}

void gcUIGeom::OnAddedToWorld() {
    auto* settings = DynamicCast<gcUIGeomTemplate>(GetTemplate());
    if (!settings) return;
    gcEventParams params;
    params.pParticipants[gcEventParams::INITIATOR] = cBase::GetOwnerObject(this);
    gcScriptFrame frame;
    // Must be alive while the event is raised, so that its handlers work on this geom's m_UI.
    gcUIScope scope(&m_UI);
    settings->m_OnAdded.Raise(params, frame);
}

void gcUIGeom::Update(float timeStep) {
    // Converting a float outside the int32_t range is undefined, so the value is bounded first:
    // 16.7 becomes 16, while -5 and NaN become 0.
    const float ticks = std::isfinite(timeStep) ? std::fmax(0.0f, std::fmin(timeStep, 2.0e9f)) : 0.0f;
    m_UI.Update(cTime(static_cast<int32_t>(ticks)));
    if (GetGeomFlags() & GF_NEEDSLOCALTOWORLDUPDATE) UpdateLocalToWorld();
}

void gcUIGeom::Cull(int stamp, eCamera* camera, const mFrustum*, eCameraBins* bins,
                    [[maybe_unused]] uint32_t clipFlags, int redrawCount, eMaterial* const* redrawMaterials,
                    float fade) {
    // The pass is tested before the stamp is set, so a pass without sprites does not use up this
    // geom's one visit per stamp.
    if (!(eCameraBins::GetRenderFlags() & eSprite::RENDER_SPRITES) || stamp == GetVisitStamp()) return;
    SetVisitStamp(stamp);
    cASSERTEXPR(clipFlags != mFrustum::CLIP_OUTSIDE, "nClipFlags != mFrustum::CLIP_OUTSIDE", nullptr);
    if (GetFade() == 0.0f || redrawCount != 0 || redrawMaterials || !bins || !camera) return;
    const gcUIGeomTemplate* settings = GetSettings();
    if (!settings || !settings->HasCanvas()) return;
    const float opacity = ComputeFade(camera, fade);
    if (opacity == 0.0f) return;
    const float depth = GetFadeDistance(camera, *settings);
    // Only queues the geom; Draw checks the template again when the entry comes up.
    bins->AddDrawInfo(nullptr, nullptr, BIN_MASK, DRAW_FLAGS, camera, this, 0, depth, opacity, opacity);
}

void gcUIGeom::Draw(const eDrawInfo& entry) {
    const gcUIGeomTemplate* settings = GetSettings();
    if (!settings || !settings->HasCanvas()) return;
    const float width = float(settings->m_nCanvasWidth), height = float(settings->m_nCanvasHeight);
    const mVector4 surface(-width * 0.5f, -height * 0.5f, width, height);
    // World units per canvas pixel: a world width of 4 on an 800 x 600 canvas gives 0.005, with
    // the surface running from (-400, -300) so that its centre lies at the geom's origin.
    m_UI.Draw(entry.m_pCamera, GetLocalToWorld(), settings->m_fWorldWidth / width, surface);
}
