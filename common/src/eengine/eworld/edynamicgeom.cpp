/*
 * Adds parenting and camera-distance fading to a geom. The children of a geom form a circular,
 * doubly linked ring starting at m_pFirstChild, so the walks over it stop on coming back to the
 * first child. Flag changes travel down through SetGeomFlags and PassFlagsDown, while world
 * transforms are rebuilt on demand from m_localToParent and the parent's sub transform. The fade
 * methods turn the distance to a camera into a factor, where 0 means not drawn.
 */
#include "eengine/eworld/edynamicgeom.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cnumeric.h"
#include "ccore/crecord.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/egeomtemplate.h"

cCLASS_NOCOPY(eDynamicGeom, "Dynamic Geom", 23, cRecord<eDynamicGeom, eGeom, eGeom::VERSION, eGeom::VERSION>);

namespace {

// The parent's flags that a new child takes, and the scale-axis bits it loses.
constexpr uint32_t INHERITED_FLAGS = 0x1F;
// AddChild puts the update mark in its on set, so it must stay out of the off set: SetGeomFlags
// asserts that the two are disjoint.
constexpr uint32_t NEVER_CLEARED = eGeom::GF_NEEDSLOCALTOWORLDUPDATE | eGeom::GF_WORLDBIN;

// The rotation rows made orthonormal, the third row's direction kept.
void Orthonormalize(mMatrix4& m) {
    // The third row is fixed first, its part is taken out of the second, and then both are taken
    // out of the first. Scale and skew are lost, so a row of (0, 0, 2) becomes (0, 0, 1); the
    // position isn't touched.
    mVector3& r0 = m.m_rows[0];
    mVector3& r1 = m.m_rows[1];
    mVector3& r2 = m.m_rows[2];
    r2.Normalize();
    r1.AddScaled(r2, -r1.Dot(r2));
    r1.Normalize();
    r0.AddScaled(r2, -r0.Dot(r2));
    r0.AddScaled(r1, -r0.Dot(r1));
    r0.Normalize();
}

// The components of v that the fade axes leave out, zeroed.
void KeepFadeAxes(mVector3& v, int axes) {
    // Entry 0 keeps all three axes, 1 to 3 keep one, and 4 to 6 keep two. With axes 5, (3, 7, 4)
    // becomes (3, 0, 4), so height no longer counts in the distance. Values outside 0 to 6 use
    // entry 0.
    static constexpr bool KEEP[7][3] = {{true, true, true},   {true, false, false}, {false, true, false},
                                        {false, false, true}, {true, true, false},  {true, false, true},
                                        {false, true, true}};
    const bool* keep = KEEP[(axes >= 0 && axes < 7) ? axes : 0];
    for (int i = 0; i < 3; ++i)
        if (!keep[i]) v[i] = 0.0f;
}

}  // namespace

eDynamicGeom::eDynamicGeom(cBase* owner) : eGeom(owner) { m_localToParent.SetIdentity(); }

// Parent, siblings and children are not copied, so the copied m_localToParent is read against this
// geom's own parent.
eDynamicGeom& eDynamicGeom::operator=(const eDynamicGeom& source) {
    if (&source == this) return *this;
    eGeom::operator=(source);
    m_localToParent = source.m_localToParent;
    // The sub index names a node of this geom's own parent, so it stays with the hierarchy links.
    m_nDynamicFlags = source.m_nDynamicFlags;
    m_fFade = source.m_fFade;
    m_color = source.m_color;
    return *this;
}

eDynamicGeom::~eDynamicGeom() {
    // Children are detached, not deleted, and keep their world placement. Afterwards no ring or
    // parent pointer names this geom.
    DetachFromParent();
    DetachAllChildren();
}

void eDynamicGeom::SetGeomFlags(uint32_t flagsOn, uint32_t flagsOff) {
    eGeom::SetGeomFlags(flagsOn, flagsOff);
    // The base call returns early when no flag changes, yet the sub transforms are still marked
    // and the flags still go down to the children.
    if (flagsOn & GF_NEEDSLOCALTOWORLDUPDATE) m_nDynamicFlags |= DGF_SUBTRANSFORMSDIRTY;
    eDynamicGeom* child = m_pFirstChild;
    if (!child) return;
    do {
        child->PassFlagsDown(flagsOn, flagsOff);
        child = child->m_pNextSibling;
    } while (child != m_pFirstChild);
}

void eDynamicGeom::PassFlagsDown(uint32_t flagsOn, uint32_t flagsOff) {
    // Visibility is taken out of both sets before the call below, so the geoms under this one
    // don't receive the parent's change either.
    if (m_nDynamicFlags & DGF_OWNVISIBILITY) {
        flagsOn &= ~GF_VISIBLE;
        flagsOff &= ~GF_VISIBLE;
    }
    SetGeomFlags(flagsOn, flagsOff);
}

void eDynamicGeom::ApplyLocalToWorld(const mMatrix4& matrix) {
    if (m_pParent) {
        mMatrix4 parent, inverse;
        m_pParent->GetSubToWorld(m_nParentSubIndex, parent);
        inverse.SetInverseAffine(parent);
        // World is local times parent, so local is world times the inverse parent. With unrotated
        // frames, a parent at x = 10 and a wanted world x of 12 give a local x of 2.
        m_localToParent.Multiply(matrix, inverse);
    } else {
        m_localToParent = matrix;
    }
    SetGeomFlags(GF_NEEDSLOCALTOWORLDUPDATE, 0);
}

void eDynamicGeom::UpdateLocalToWorld() {
    if (m_pParent) {
        mMatrix4 parent;
        m_pParent->GetSubToWorld(m_nParentSubIndex, parent);
        // Drops the parent's rotation and scale, so the child follows its position but doesn't
        // turn with it.
        if (m_nDynamicFlags & DGF_POSITIONONLY) parent.mMatrix3::SetIdentity();
        m_localToWorld.Multiply(m_localToParent, parent);
    } else {
        m_localToWorld = m_localToParent;
    }
    // UpdateHierarchy also comes here for unmarked geoms, and the base method asserts the mark.
    // The matrix is written first because the base call may place the geom in the world by it.
    if (GetGeomFlags() & GF_NEEDSLOCALTOWORLDUPDATE) eGeom::UpdateLocalToWorld();
}

bool eDynamicGeom::BeginRedrawCull(uint32_t renderSwitch, int stamp, const eCameraBins* bins,
                                   [[maybe_unused]] uint32_t clipFlags, int redrawCount,
                                   eMaterial* const* redrawMaterials) {
    if (!(eCameraBins::GetRenderFlags() & renderSwitch) || (bins->GetBinMask() & REDRAW_PASS_BIN))
        return false;
    // A geom met twice under one stamp is handled once. The stamp is set after the tests above, so
    // a geom they refuse is not counted as visited.
    if (stamp == GetVisitStamp()) return false;
    SetVisitStamp(stamp);
    cASSERTEXPR(clipFlags != mFrustum::CLIP_OUTSIDE, "nClipFlags != mFrustum::CLIP_OUTSIDE", nullptr);
    // True just for a plain draw, with neither a redraw count nor redraw materials. The stamp is
    // used up either way.
    return redrawCount == 0 && !redrawMaterials;
}

float eDynamicGeom::ComputeProjectionFade(const eCamera* camera, float fade, float& depth) {
    const eDynamicGeomTemplate* settings = DynamicCast<eDynamicGeomTemplate>(GetTemplate());
    // Depth is written before the template test, so the caller gets it even when the fade is 0 for
    // want of dynamic settings.
    depth = camera->GetSortDistance(GetLocalToWorld().m_pos);
    if (!settings) return 0.0f;
    return ComputeFade(camera, fade) * ComputeFadeFactor(settings->m_fFarFadeStart, depth, 1.0f);
}

float eDynamicGeom::ComputeFade(const eCamera* camera, float fade) {
    const eDynamicGeomTemplate* settings = DynamicCast<eDynamicGeomTemplate>(GetTemplate());
    return settings ? ComputeDistanceFade(camera, fade, *settings, settings->m_fFadeRange) : 0.0f;
}

float eDynamicGeom::ComputeDistanceFade(const eCamera* camera, float fade,
                                        const eDynamicGeomTemplate& settings, float farRange) {
    const uint32_t cameraFlags = camera->GetFlags();
    // Such a camera bypasses every factor, including the fade passed in and the geom's own
    // m_fFade.
    if (cameraFlags & eCamera::FLAG_ALWAYS_VISIBLE) return 1.0f;
    mVector3 p = GetLocalToWorld().m_pos;
    mVector3 c = camera->GetCameraToWorld().m_pos;
    KeepFadeAxes(p, settings.m_nFadeAxes);
    KeepFadeAxes(c, settings.m_nFadeAxes);
    // Culls a geom more than 2 units below the camera: with the camera at y = 10, one at y = 7
    // goes. If the fade axes leave out y, both heights are 0 here and the test can't succeed.
    if (HasNearTests(camera) && settings.m_bCameraYCull && p.y < c.y - 2.0f) return 0.0f;
    const float d = GetFadeDistance(camera, settings);
    const float start = settings.m_fFarFadeStart;
    // With a start of 50 and a range of 10, the result is 0 from distance 60 on. This holds for
    // FLAG_NO_FAR_FADE too, which removes the gradual fade between 50 and 60 but not the cutoff.
    if (d >= start + farRange) return 0.0f;
    float farFade = 1.0f;
    if (!(cameraFlags & eCamera::FLAG_NO_FAR_FADE) && d > start)
        farFade = ComputeFadeFactor(start, d, farRange);
    return fade * m_fFade * farFade * ComputeNearFade(camera, settings, d);
}

float eDynamicGeom::GetFadeDistance(const eCamera* camera, const eDynamicGeomTemplate& settings) {
    // An orthographic camera sees each geom at distance 0, so distance causes no far fade;
    // HasNearTests keeps that 0 from counting as too near.
    if (camera->GetFrustum().IsOrtho()) return 0.0f;
    mVector3 p = GetLocalToWorld().m_pos;
    mVector3 c = camera->GetCameraToWorld().m_pos;
    KeepFadeAxes(p, settings.m_nFadeAxes);
    KeepFadeAxes(c, settings.m_nFadeAxes);
    // The camera's scale stretches or shrinks the fade distances: at 0.5, a geom 100 units away is
    // treated as 50 away.
    return mVector3::Distance(c, p) * camera->GetDistanceScale();
}

bool eDynamicGeom::HasNearTests(const eCamera* camera) {
    const uint32_t noNear = eCamera::FLAG_NO_NEAR_FADE | eCamera::FLAG_ALWAYS_VISIBLE;
    return !camera->GetFrustum().IsOrtho() && !(camera->GetFlags() & noNear);
}

float eDynamicGeom::ComputeNearFade(const eCamera* camera, const eDynamicGeomTemplate& settings,
                                    float distance) {
    const float nearEnd = settings.m_fNearFadeEnd;
    if (!HasNearTests(camera) || nearEnd == 0.0f) return 1.0f;
    // With a near end of 5 and a fade range of 2, the factor is 0 up to 3, 0.5 at 4 and 1 from 5
    // on. Limiting the range to the near end keeps the fade from starting below 0. If the range is
    // 0, the two returns around the division mean it is not reached.
    const float e = Min(settings.m_fFadeRange, nearEnd);
    if (distance <= nearEnd - e) return 0.0f;
    if (distance < nearEnd) return Max(0.0f, (distance - Max(0.0f, nearEnd - e)) / e);
    return 1.0f;
}

// No sub node is found at this level, and GetSubToWorld below ignores its index, so a child hangs
// from the geom itself.
int eDynamicGeom::FindSubIndex(const char*, int) const { return -1; }

void eDynamicGeom::GetSubToWorld(int, mMatrix4& out) { out = GetLocalToWorld(); }

bool eDynamicGeom::HasAncestorGeom(const eDynamicGeom* geom) const {
    for (const eDynamicGeom* p = m_pParent; p; p = p->m_pParent)
        if (p == geom) return true;
    return false;
}

void eDynamicGeom::AddChild(eDynamicGeom* child, int subIndex) {
    cASSERTEXPR(child != nullptr, "pChild != NULL", nullptr);
    cASSERTEXPR(child != this, "pChild != this", nullptr);
    // A child already under this geom is left as it is, and a different subIndex is ignored.
    if (!child || child == this || child->m_pParent == this) return;
    // An ancestor as a child would close a loop that the flag and update walks never leave.
    if (HasAncestorGeom(child)) {
        cREPORT("AddChild: the child is an ancestor of this geom; not attached");
        return;
    }
    // Detaching turns m_localToParent into the child's old world transform. Attaching doesn't
    // convert it again, so the same matrix is then read in the new parent's space.
    if (child->m_pParent) child->DetachFromParent();
    if (m_pFirstChild) {
        // The first child's previous link is the last child, so appending needs no walk.
        eDynamicGeom* last = m_pFirstChild->m_pPrevSibling;
        child->m_pPrevSibling = last;
        child->m_pNextSibling = m_pFirstChild;
        last->m_pNextSibling = child;
        m_pFirstChild->m_pPrevSibling = child;
    } else {
        child->m_pPrevSibling = child->m_pNextSibling = child;
        m_pFirstChild = child;
    }
    child->m_pParent = this;
    child->m_nParentSubIndex = static_cast<int16_t>(subIndex);
    const uint32_t flags = GetGeomFlags();
    // Of the parent's set flags, the low five are passed on. Flags the parent lacks are cleared in
    // the child, apart from NEVER_CLEARED; since these come from ~flags, no bit is in both sets.
    const uint32_t on = (flags & INHERITED_FLAGS) | GF_NEEDSLOCALTOWORLDUPDATE;
    const uint32_t off = ~flags & GF_MASK & ~NEVER_CLEARED;
    // Going through PassFlagsDown lets a child with DGF_OWNVISIBILITY keep its own visible flag.
    child->PassFlagsDown(on, off);
}

void eDynamicGeom::DetachFromParent() {
    if (!m_pParent) return;
    // Copied while the parent link still stands, because a pending update needs the parent's
    // transform.
    mMatrix4 world = GetLocalToWorld();
    Orthonormalize(world);
    // The mark makes the next read rebuild the world matrix from the m_localToParent set at the
    // end.
    SetGeomFlags(GF_NEEDSLOCALTOWORLDUPDATE, 0);
    eDynamicGeom* parent = m_pParent;
    // A child that is its own neighbour is the last one, so the parent's ring becomes empty.
    if (m_pNextSibling == this) {
        parent->m_pFirstChild = nullptr;
    } else {
        if (parent->m_pFirstChild == this) parent->m_pFirstChild = m_pNextSibling;
        m_pPrevSibling->m_pNextSibling = m_pNextSibling;
        m_pNextSibling->m_pPrevSibling = m_pPrevSibling;
    }
    m_pPrevSibling = m_pNextSibling = nullptr;
    m_pParent = nullptr;
    m_nParentSubIndex = -1;
    // Without a parent, local and world are the same, so the geom stays where it was, less any
    // scale that Orthonormalize removed.
    m_localToParent = world;
}

// Each detach moves m_pFirstChild on or clears it, which is what ends the loop.
void eDynamicGeom::DetachAllChildren() {
    while (m_pFirstChild) m_pFirstChild->DetachFromParent();
}

void eDynamicGeom::UpdateHierarchy() {
    // The parent goes first, since the children build on its transform. Geoms without the update
    // mark are recomputed as well.
    UpdateLocalToWorld();
    eDynamicGeom* child = m_pFirstChild;
    if (!child) return;
    do {
        child->UpdateHierarchy();
        child = child->m_pNextSibling;
    } while (child != m_pFirstChild);
}

void eDynamicGeom::MarkChildrenDirty() {
    cASSERTEXPR(m_pFirstChild != nullptr, "m_pFirstChild != NULL", nullptr);
    eDynamicGeom* child = m_pFirstChild;
    if (!child) return;
    do {
        // Mark and queue go together, and a marked child isn't queued again. Writing the flag
        // directly bypasses SetGeomFlags, so this walk reaches the direct children alone.
        if (!(child->GetGeomFlags() & GF_NEEDSLOCALTOWORLDUPDATE)) {
            child->m_nGeomFlags |= GF_NEEDSLOCALTOWORLDUPDATE;
            child->AddToUpdateList();
        }
        child->m_nDynamicFlags |= DGF_SUBTRANSFORMSDIRTY;
        child = child->m_pNextSibling;
    } while (child != m_pFirstChild);
}

void eDynamicGeom::CullHierarchy(const cType* type, int stamp, eCamera* camera, const mFrustum* frustum,
                                 eCameraBins* bins, uint32_t clipFlags, int redrawCount,
                                 eMaterial* const* redrawMaterials, float fade) {
    const eGeomTemplate* geomTemplate = GetTemplate();
    // A geom of another type, or one with DGF_NOHIERARCHYCULL, is passed over itself, but its
    // children are still visited with the same clip flags and fade.
    if (geomTemplate && geomTemplate->IsType(type) && !(m_nDynamicFlags & DGF_NOHIERARCHYCULL))
        Cull(stamp, camera, frustum, bins, clipFlags, redrawCount, redrawMaterials, fade);
    eDynamicGeom* child = m_pFirstChild;
    if (!child) return;
    do {
        child->CullHierarchy(type, stamp, camera, frustum, bins, clipFlags, redrawCount, redrawMaterials,
                             fade);
        child = child->m_pNextSibling;
    } while (child != m_pFirstChild);
}

eDynamicGeom* eDynamicGeom::GetRoot() {
    eDynamicGeom* root = this;
    while (root->m_pParent) root = root->m_pParent;
    return root;
}
