// Dynamic models: ambient light, distance fade, culling into the draw bins, the skinning palette and
// the shadow volume; and the drawing half's seams.
#include <algorithm>

#include "ccore/cdynamiccast.h"
#include "ccore/clog.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofilescope.h"
#include "ccore/creadblock.h"
#include "ccore/cwriteblock.h"
#include "eengine/ebase/eplatformblock.h"
#include "eengine/emodels/edynamicmesh.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/emodels/edynamicmodeltemplate.h"
#include "eengine/emodels/emeshshadowdata.h"
#include "eengine/emodels/emeshshapehelper.h"
#include "eengine/ephysics/emeshshape.h"
#include "eengine/ephysics/esurfaceset.h"
#include "eengine/erender/emodelmtl.h"
#include "eengine/erender/evideo.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/elightgrid.h"
#include "eengine/eworld/eroom.h"
#include "mmath/mfrustum.h"

namespace {

// Render switches.
constexpr uint32_t RENDER_DYNAMIC_MODELS = 0x4;
constexpr uint32_t RENDER_DEBUG = 0x2000;
// A list with this bin takes no models.
constexpr uint32_t BIN_NO_MODELS = 0x10;

// Fraction of the remaining gap closed by one update, with no scaling by elapsed time. A channel
// at 0.2 with target 1.0 moves to 0.24, then to 0.278.
constexpr float LIGHT_SMOOTHING = 0.05f;
constexpr float LIGHT_GAIN = 1.5f;
constexpr float LIGHT_FLOOR = 0.2f;

// Shadow extrusion limits of the fixed buffers.
constexpr uint32_t MAX_SHADOW_VERTS = 2000;
constexpr uint32_t MAX_SHADOW_FACES = 1000;
// The limits are exclusive, since ShadowExtrude tests with less-than: 999 edges pass and 1000 are
// refused.
constexpr uint32_t MAX_SHADOW_EDGES = 1000;

// The gain comes before the clamp: a sample of 0.5 gives 0.75, 0.1 gives 0.15 and is raised to
// 0.2, and from about 0.67 up the result stays at 1.
float LightTarget(float sample) { return std::max(LIGHT_FLOOR, std::min(1.0f, sample * LIGHT_GAIN)); }

// The world light of the shadow volumes: normalised (-1, 1, -4).
const mVector3 SHADOW_LIGHT(-0.235702f, 0.235702f, -0.942809f);

}  // namespace

// The draw entries of one cull: what every surface shares.
struct eDynamicModel::CullContext {
    eCamera* pCamera;
    eCameraBins* pBins;
    float fAlpha;
    // Opacity of the extra material passes that do not follow the base alpha. It is faded over its
    // own distance by ComputePassAlpha.
    float fPassAlpha;
    float fDepth;
    // Skin transition factors, multiplied into fAlpha for the outgoing and the incoming material.
    // Both stay at 1 outside a transition.
    float fOldFactor;
    float fNewFactor;
    bool bLitShader;
};

namespace {

constexpr auto ChooseShader = &eModelMtl::ChooseShader;
constexpr auto ForCamera = &eModelMtl::ForCamera;

// The stamp holds just the low 16 bits of the frame counter, so the counter is masked the same way
// before the comparison. An empty batch does not count as current, whatever its stamp.
bool BatchIsCurrent(const ePrimBatch& batch) {
    return batch.nCount > 0 && batch.nStamp == uint16_t(eVideo::GetFrameCounter() & 0xFFFFu);
}

}  // namespace

// ---- Ambient light

void eDynamicModel::UpdateLocalToWorld() {
    // The base runs first because the light is sampled at the position held in GetLocalToWorld().
    eDynamicGeom::UpdateLocalToWorld();
    UpdateAmbientLight();
}

void eDynamicModel::UpdateAmbientLight() {
    if (!(GetDynamicFlags() & DGF_SAMPLESLIGHT)) return;
    const eDynamicModel* parent = DynamicCast<eDynamicModel>(GetParent());
    // A child copies the whole colour of a parent that shares its light, alpha included, and does
    // no sampling or smoothing of its own. This return comes before the snap flag is cleared, so a
    // pending DGF_SNAPLIGHT survives it.
    if (parent && !(parent->GetDynamicFlags() & DGF_LIGHTNOTSHARED)) {
        SetColor(parent->GetColor());
        return;
    }
    // White is the fallback: without a room or a light grid the target becomes full brightness in
    // all three channels.
    mColor sample(0xFFFFFFFFu);
    eRoom* room = GetRoom();
    if (room && room->GetLightGrid())
        room->GetLightGrid()->GetLight(room->GetFrame(), room->GetBounds(), GetLocalToWorld().m_pos, sample);
    mVector3 target;
    sample.GetRGB(target);
    for (int i = 0; i < 3; ++i) target[i] = LightTarget(target[i]);
    // The snap request is read before it is cleared, so it takes effect for one sampled update.
    // That update jumps straight to the target, and later ones ease towards it.
    const bool snap = (GetDynamicFlags() & DGF_SNAPLIGHT) != 0;
    SetDynamicFlags(0, DGF_SNAPLIGHT);
    mVector3 color = target;
    if (!snap) {
        GetColor().GetRGB(color);
        for (int i = 0; i < 3; ++i) color[i] += LIGHT_SMOOTHING * (target[i] - color[i]);
    }
    float alpha = 1.0f, r, g, b;
    // Just the alpha is kept from this call. Repacking with it keeps the light update from
    // changing the model's opacity.
    GetColor().GetARGB(alpha, r, g, b);
    mColor packed;
    packed.SetFloat(alpha, color.x, color.y, color.z);
    SetColor(packed);
}

// ---- Fade

float eDynamicModel::ComputeFade(const eCamera* camera, float fade) {
    // Without a template the fade is 0, which makes Cull drop the model.
    const eDynamicGeomTemplate* settings = GetModelTemplate();
    // A model's far ramp is its near fade distance.
    return settings ? ComputeDistanceFade(camera, fade, *settings, settings->m_fNearFadeEnd) : 0.0f;
}

float eDynamicModel::ComputePassAlpha(const eCamera* camera, float fade) {
    const eDynamicModelTemplate* settings = GetModelTemplate();
    // An always-visible camera skips both distance ramps but still applies the caller's fade.
    if (!settings || (camera->GetFlags() & eCamera::FLAG_ALWAYS_VISIBLE)) return fade;
    const float d = GetFadeDistance(camera, *settings);
    const float passFade =
        (camera->GetFlags() & eCamera::FLAG_NO_FAR_FADE)
            ? 1.0f
            : ComputeFadeFactor(settings->GetPassFadeDistance(), d, settings->m_fFadeRange);
    // The factors multiply: a pass fade of 0.5, a near fade of 1 and a caller fade of 0.8 give
    // 0.4.
    return passFade * ComputeNearFade(camera, *settings, d) * fade;
}

// ---- Culling

void eDynamicModel::Cull(int stamp, eCamera* camera, const mFrustum*, eCameraBins* bins,
                         [[maybe_unused]] uint32_t clipFlags, int redrawCount,
                         eMaterial* const* redrawMaterials, float fade) {
    const uint32_t render = eCameraBins::GetRenderFlags();
    // Collider drawing sits ahead of the model switch and the visit stamp, so it works with
    // dynamic models switched off and repeats on each call.
    if (render & RENDER_DEBUG) DrawColliders(camera);
    if (!(render & RENDER_DYNAMIC_MODELS)) return;
    // A model reached more than once under the same stamp is handled once. The stamp is stored
    // before the later rejections, so a model rejected below is not tried again under that stamp.
    if (stamp == GetVisitStamp()) return;
    SetVisitStamp(stamp);
    if (!CheckTemplate() || (bins->GetBinMask() & BIN_NO_MODELS)) return;
    eGeomMtl* redraw = nullptr;
    // The first redraw material that is an eModelMtl replaces the material of every surface. If a
    // list is given but holds none, the model is left out of this redraw.
    for (int i = 0; i < redrawCount && !redraw; ++i) redraw = DynamicCast<eModelMtl>(redrawMaterials[i]);
    if (redrawCount > 0 && !redraw) return;
    // The initialisers follow the field order of CullContext. Pass alpha, depth and the shader
    // choice are placeholders filled in below, once the cheap rejections are over.
    CullContext context{camera, bins, ComputeFade(camera, fade), 0.0f, 0.0f, 1.0f, 1.0f, false};
    if (context.fAlpha == 0.0f) return;
    context.fPassAlpha = ComputePassAlpha(camera, fade);
    cASSERT(clipFlags != mFrustum::CLIP_OUTSIDE);
    const eDynamicMesh* mesh = GetMesh();
    if (!mesh || !GetMaterialSet()) return;
    // A redraw ignores the transition material set, so its factors must stay at 1 or the
    // replacement material would fade with the skin change.
    if (!redraw) ComputeTransitionFactors(context.fOldFactor, context.fNewFactor);
    context.fDepth = camera->GetSortDistance(GetLocalToWorld().m_pos);
    context.bLitShader = mesh->IsLit() && m_pColorData;
    // Surface indices that got a base draw entry. AddSurfaces clamps to MAX_SURFACES, so the array
    // cannot overflow.
    int drawn[MAX_SURFACES];
    const int count = AddSurfaces(context, *mesh, redraw, drawn);
    SkinAndShadow(*mesh, drawn, count);
}

// The new skin fades in over the full old one during the first half, then the old one fades out
// beneath the full new one. With a total of 1000, 750 left gives new 0.5 and old 1, while 250 left
// gives new 1 and old 0.5. Both are 1 at the midpoint.
void eDynamicModel::ComputeTransitionFactors(float& oldFactor, float& newFactor) const {
    oldFactor = newFactor = 1.0f;
    if (m_nSkinTransitionLeft <= 0 || !GetTransitionMaterialSet()) return;
    cASSERT(m_nSkinTransitionTime != 0);
    // Repeats the assertion as a real test, because a zero duration would divide by zero below.
    if (m_nSkinTransitionTime == 0) return;
    const float half = cTime(m_nSkinTransitionTime).GetSeconds() * 0.5f;
    const float elapsed = cTime(m_nSkinTransitionTime - m_nSkinTransitionLeft).GetSeconds();
    if (elapsed < half)
        newFactor = elapsed / half;
    else
        oldFactor = 1.0f - (elapsed - half) / half;
}

// Fills drawn with the surfaces that were added, packed without gaps, and returns their number. If
// surface 1 of three has no material, drawn holds 0 and 2 and the result is 2.
int eDynamicModel::AddSurfaces(const CullContext& context, const eDynamicMesh& mesh, eGeomMtl* redraw,
                               int* drawn) {
    const eMaterialSet* set = GetMaterialSet();
    const eMaterialSet* next = redraw ? nullptr : GetTransitionMaterialSet();
    const int surfaces = std::min(int(mesh.GetNumMaterials()), MAX_SURFACES);
    int count = 0;
    for (int j = 0; j < surfaces; ++j) {
        eGeomMtl* material = redraw ? redraw : MaterialOf(set, j, mesh);
        eGeomMtl* incoming = next ? MaterialOf(next, j, mesh) : nullptr;
        if (material && AddSurface(context, j, material, incoming)) drawn[count++] = j;
    }
    return count;
}

eGeomMtl* eDynamicModel::MaterialOf(const eMaterialSet* set, int surface, const eDynamicMesh& mesh) const {
    eMaterial* material = surface < set->m_materials.GetSize() ? set->m_materials[surface].Get() : nullptr;
    // A missing material passes through as null, and the caller then skips the surface. The static
    // cast relies on the IsA test before it.
    if (!material || material->IsA(eModelMtl::Type())) return static_cast<eGeomMtl*>(material);
    char owner[256];
    cLogWarning(
        "Object [%s] using mesh [%s] has an invalid material [%s] type [%s] assigned in the material set.",
        GetOwnerName(owner, sizeof(owner), "<unknown>"), mesh.GetName()[0] ? mesh.GetName() : "<unknown>",
        material->GetName(), material->GetType()->GetDisplayName());
    // Drawn all the same when it can be.
    return DynamicCast<eGeomMtl>(material);
}

bool eDynamicModel::AddSurface(const CullContext& context, int surface, eGeomMtl* material,
                               eGeomMtl* incoming) {
    eCamera* camera = context.pCamera;
    // This must come first: the flags, shader, bin bits and extra passes below are all read from
    // the material it returns.
    material = ForCamera(material, camera);
    // Cross-fading is dropped when both materials refuse it. The old material is then drawn
    // without its transition factor and the incoming one is not drawn.
    const bool noCrossFade = incoming && (material->m_nFlags & eGeomMtl::GMF_NOCROSSFADE) &&
                             (incoming->m_nFlags & eGeomMtl::GMF_NOCROSSFADE);
    const float oldFactor = noCrossFade ? 1.0f : context.fOldFactor;
    const float alpha = context.fAlpha * oldFactor;
    const uint16_t sub = uint16_t(surface);
    // Pass number 0 marks the base entry; AddExtraPasses numbers its entries from 1.
    eDrawInfo* base =
        context.pBins->AddDrawInfo(material, ChooseShader(material, context.bLitShader), material->m_nBinBits,
                                   0, camera, this, sub, context.fDepth, alpha, context.fPassAlpha);
    AddExtraPasses(context, surface, material, alpha);
    if (incoming && !noCrossFade) {
        incoming = ForCamera(incoming, camera);
        eDrawInfo* faded = context.pBins->AddDrawInfo(
            incoming, ChooseShader(incoming, context.bLitShader), incoming->m_nBinBits, 0, camera, this, sub,
            context.fDepth, context.fAlpha * context.fNewFactor, context.fPassAlpha);
        // The sort keys change just when both entries exist, since the flags describe a pair: the
        // outgoing entry is marked faded and loses its blended bit, and the incoming one is marked
        // blended.
        if (faded && base) {
            base->m_nKey = uint16_t((base->m_nKey | eDrawInfo::SF_FADED) & ~eDrawInfo::SF_BLENDED);
            faded->m_nKey |= eDrawInfo::SF_BLENDED;
        }
    }
    return base != nullptr;
}

void eDynamicModel::AddExtraPasses(const CullContext& context, int surface, eGeomMtl* material, float alpha) {
    const int passes = material->m_hMultipass.GetSize();
    cASSERT(passes < eDrawInfo::SF_MAX_MULTPASS);
    // With this flag a pass takes the surface alpha, transition factor included. Otherwise it
    // takes the separately faded pass alpha, and at zero there is nothing to add.
    const bool followsBase = (material->m_nFlags & eGeomMtl::GMF_MULTIPASSALPHA) != 0;
    if (!followsBase && context.fPassAlpha <= 0.0f) return;
    // One less than the maximum, because number 0 belongs to the base. The clamp keeps pass
    // numbers in range where the assertion is not active.
    const int usable = std::min(passes, int(eDrawInfo::SF_MAX_MULTPASS) - 1);
    for (int k = 0; k < usable; ++k) {
        eGeomMtl* pass = DynamicCast<eGeomMtl>(material->m_hMultipass[k].Get());
        // A skipped slot still uses up its number, so the passes after it keep theirs.
        if (!pass) continue;
        context.pBins->AddDrawInfo(pass, ChooseShader(pass, context.bLitShader), pass->m_nBinBits,
                                   uint16_t(k + 1), context.pCamera, this, uint16_t(surface), context.fDepth,
                                   followsBase ? alpha : context.fPassAlpha, context.fPassAlpha);
    }
}

// ---- Palette and shadow

void eDynamicModel::BuildPalette(const eDynamicMesh& mesh, mMatrix4* palette) {
    // Each entry takes a bind-space vertex through its node into the world and back into model
    // space. Bind matrix l belongs to node first + l: with a first skin node of 4, entry 2 uses
    // node 6.
    mMatrix4 toModel;
    toModel.SetInverseAffine(GetLocalToWorld());
    const int binds = mesh.GetNumBindMatrices();
    const mMatrix4* bind = mesh.GetBindMatrices();
    const int first = mesh.GetFirstSkinNode();
    const int nodes = m_nodeToWorld.GetSize();
    for (int l = 0; l < binds && l < MAX_NODES && first + l < nodes; ++l) {
        mMatrix4 world;
        world.Multiply(bind[l], m_nodeToWorld[first + l]);
        palette[l].Multiply(world, toModel);
    }
}

void eDynamicModel::SkinAndShadow(const eDynamicMesh& mesh, const int* drawn, int count) {
    const bool skin = count > 0 && NeedsSkinning(mesh, count, drawn);
    // The volume is built once a frame: a later cull in the same frame finds the batch current and
    // reuses it. It does not depend on any surface having been added.
    const bool shadow = mesh.GetShadowData() && !BatchIsCurrent(m_shadowBatch);
    if (!skin && !shadow) return;
    mMatrix4 palette[MAX_NODES];
    BuildPalette(mesh, palette);
    for (int i = 0; skin && i < count; ++i) MorphSkin(mesh, palette, drawn[i]);
    if (shadow) ShadowExtrude(palette, mesh);
}

namespace {

// The model-space positions of the shadow vertices.
struct ShadowScratch {
    mVector3 verts[MAX_SHADOW_VERTS];
    bool lit[MAX_SHADOW_FACES];
};

// The first vertex of a run carries the run length and matrix index for the whole run. With nRun 3
// and nIndex 5, vertices 0 to 2 use matrix 5 and vertex 3 starts the next run.
void TransformRuns(const eMeshShadowVertex* verts, uint32_t count, const mMatrix4* matrices, int matrixCount,
                   mVector3* out) {
    uint32_t run = 0;
    const mMatrix4* matrix = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        if (run == 0) {
            // A stored length of 0 counts as 1; otherwise the unsigned decrement below would wrap
            // and stretch the run over all the remaining vertices.
            run = std::max<uint32_t>(1, verts[i].nRun);
            // An index at or past the count leaves the run's positions untransformed instead of
            // reading beyond the array.
            matrix = verts[i].nIndex < matrixCount ? &matrices[verts[i].nIndex] : nullptr;
        }
        const mVector3 p(verts[i].x, verts[i].y, verts[i].z);
        if (matrix)
            out[i].Transform(p, *matrix);
        else
            out[i] = p;
        --run;
    }
}

void BlendTwoWeights(const eMeshShadowSkinVertex* verts, uint32_t count, const mMatrix4* palette, int binds,
                     mVector3* out) {
    for (uint32_t i = 0; i < count; ++i) {
        const eMeshShadowSkinVertex& v = verts[i];
        const mVector3 p(v.x, v.y, v.z);
        mVector3 a = p, b = p;
        if (v.nMatrixA < binds) a.Transform(p, palette[v.nMatrixA]);
        if (v.nMatrixB < binds) b.Transform(p, palette[v.nMatrixB]);
        // Weights are bytes with 255 as 1.0, so 191 and 64 blend as about 0.749 and 0.251. They
        // are not renormalised here, so a pair should add up to 255.
        out[i].SetWeightedSum(a, float(v.nWeightA) / 255.0f, b, float(v.nWeightB) / 255.0f);
    }
}

mVector3 Moved(const mVector3& p, const mVector3& by) {
    mVector3 out;
    out.Add(p, by);
    return out;
}

void AddTriangle(ePrimBuilder& builder, const mVector3& a, const mVector3& b, const mVector3& c) {
    const mColor black(0u);
    const mVector2 uv(0.0f, 0.0f);
    builder.AddVertex(a, black, uv);
    builder.AddVertex(b, black, uv);
    builder.AddVertex(c, black, uv);
}

}  // namespace

void eDynamicModel::ShadowExtrude(const mMatrix4* palette, const eDynamicMesh& mesh) {
    static cProfileGroup s_profile("DynamicModel_ShadowExtrude");
    cProfileScope scope(&s_profile);
    const eMeshShadowData* data = mesh.GetShadowData();
    if (!data) return;
    const bool fits = data->GetNumVerts() < MAX_SHADOW_VERTS && data->nFaces < MAX_SHADOW_FACES &&
                      data->nEdges < MAX_SHADOW_EDGES;
    cASSERTEXPR(fits, "nVerts < nMaxVerts && nFaces < nMaxFaces && nEdges < nMaxEdges", nullptr);
    // The fixed buffers cannot hold it: reported above, and no volume rather than a partial one.
    if (!fits) return;
    // Static storage keeps these large arrays off the stack. Each call overwrites them, so two
    // calls must not overlap.
    static ShadowScratch s_scratch;
    ComputeShadowVerts(*data, palette, mesh.GetNumBindMatrices(), s_scratch.verts);
    mVector3 light;
    // The light is turned into model space, where the vertices already are. Normalising afterwards
    // removes any scale from the matrix, so the extrusion has exactly the template's shadow
    // length.
    light.InverseRotate(SHADOW_LIGHT, GetLocalToWorld());
    light.Normalize();
    const mVector3* v = s_scratch.verts;
    int shadowFaces = 0;
    for (uint32_t f = 0; f < data->nFaces; ++f) {
        const int16_t* i = data->pFaces[f].nVerts;
        mVector3 ab, ac, normal;
        ab.Sub(v[i[1]], v[i[0]]);
        ac.Sub(v[i[2]], v[i[0]]);
        normal.Cross(ab, ac);
        // The light vector points along the light's travel, so a face is lit when its normal
        // opposes it. Edge-on and degenerate faces give 0 and count as unlit.
        s_scratch.lit[f] = normal.Dot(light) < 0.0f;
        shadowFaces += s_scratch.lit[f] ? 0 : 1;
    }
    int silhouette = 0;
    // An edge lies on the silhouette when exactly one of its two faces is lit.
    for (uint32_t e = 0; e < data->nEdges; ++e)
        silhouette += s_scratch.lit[data->pEdges[e].nFaces[0]] != s_scratch.lit[data->pEdges[e].nFaces[1]];
    mVector3 extrude;
    extrude.SetScaled(light, GetModelTemplate()->GetShadowLength());
    // The total must match what WriteShadowVolume emits: two caps per unlit face and two side
    // triangles per silhouette edge. A cube of 12 triangles with three sides lit has 6 unlit faces
    // and 6 silhouette edges, so 24 triangles.
    WriteShadowVolume(*data, s_scratch.verts, s_scratch.lit, extrude, 2 * silhouette + 2 * shadowFaces);
}

void eDynamicModel::ComputeShadowVerts(const eMeshShadowData& data, const mMatrix4* palette, int binds,
                                       mVector3* out) {
    mMatrix4 toModel;
    toModel.SetInverseAffine(GetLocalToWorld());
    // Object vertices ride their nodes: node-to-world into model space.
    mMatrix4 nodes[MAX_NODES];
    const int nodeCount = std::min(m_nodeToWorld.GetSize(), int(MAX_NODES));
    for (int n = 0; n < nodeCount; ++n) nodes[n].Multiply(m_nodeToWorld[n], toModel);
    // The output keeps the order of the source data: object vertices, then one-weight, then
    // two-weight. With 10 and 20 of the first two kinds, the two-weight vertices start at 30. Face
    // and edge indices refer to this combined order.
    TransformRuns(data.pVerts, data.nObjectVerts, nodes, nodeCount, out);
    const int paletteCount = palette ? std::min(binds, int(MAX_NODES)) : 0;
    TransformRuns(data.pVerts + data.nObjectVerts, data.nSkinVertsOneWeight, palette, paletteCount,
                  out + data.nObjectVerts);
    BlendTwoWeights(data.GetTwoWeightVerts(), data.nSkinVertsTwoWeight, palette, paletteCount,
                    out + data.nObjectVerts + data.nSkinVertsOneWeight);
}

void eDynamicModel::WriteShadowVolume(const eMeshShadowData& data, const mVector3* v, const bool* lit,
                                      const mVector3& extrude, int triangles) {
    // Cleared before the early return, so that a failed or empty build does not leave the previous
    // volume in place.
    m_shadowBatch = ePrimBatch();
    ePrimBuilder builder;
    if (triangles <= 0 || !builder.BeginShadowExtrusion(triangles)) return;
    for (uint32_t f = 0; f < data.nFaces; ++f) {
        if (lit[f]) continue;
        const int16_t* i = data.pFaces[f].nVerts;
        // The near cap reverses the face's winding and the far cap keeps it, so both point out of
        // the volume.
        AddTriangle(builder, v[i[2]], v[i[1]], v[i[0]]);
        AddTriangle(builder, Moved(v[i[0]], extrude), Moved(v[i[1]], extrude), Moved(v[i[2]], extrude));
    }
    for (uint32_t e = 0; e < data.nEdges; ++e) {
        const eMeshShadowEdge& edge = data.pEdges[e];
        const bool firstLit = lit[edge.nFaces[0]];
        if (firstLit == lit[edge.nFaces[1]]) continue;
        // The edge as the unlit face winds it, so that the sides close the caps.
        const mVector3& p = v[edge.nVerts[firstLit ? 1 : 0]];
        const mVector3& q = v[edge.nVerts[firstLit ? 0 : 1]];
        // The side runs from p to q where the near cap runs from q to p, and from moved q to moved
        // p where the far cap runs the other way. Opposite directions on shared edges keep the
        // winding consistent.
        AddTriangle(builder, p, q, Moved(q, extrude));
        AddTriangle(builder, p, Moved(q, extrude), Moved(p, extrude));
    }
    builder.End(&m_shadowBatch);
}

bool eDynamicModel::HasCurrentShadowBatch() const { return BatchIsCurrent(m_shadowBatch); }

void eDynamicModel::DrawColliders(eCamera* camera) {
    const eDynamicMesh* mesh = GetModelTemplate() ? GetMesh() : nullptr;
    if (!mesh || !m_pBodies) return;
    // The collider index is also the body index, which DrawCollider checks against m_nBodies.
    for (int i = 0; i < mesh->GetNumColliders(); ++i)
        DrawCollider(camera, mesh->GetCollider(i), mMatrix4::Identity(), i);
}

void eDynamicModel::DrawCollider(eCamera*, const eShape* shape, const mMatrix4& parent, int body) {
    if (!shape || !m_pBodies || shape->GetNodeIndex() >= uint32_t(GetNumNodes()) || body < 0 ||
        body >= m_nBodies)
        return;
    // The per-body debug filter rejects every body of the other kinds.
    if (shape->GetType() != eMeshShape::Type()) return;
    // The shape's own transform applies first, then the parent's, then that of the node it is
    // attached to.
    mMatrix4 local, frame;
    local.Multiply(shape->GetLocalTransform(), parent);
    frame.Multiply(local, GetNodeToWorld(int(shape->GetNodeIndex())));
    const eSurfaceSet* set = GetSurfaceSet();
    // Without surfaces the helper gets a null pointer and a count of 0, so element 0 of an empty
    // array is not touched.
    const int count = set ? set->GetNumSurfaces() : 0;
    const eMeshShapeHelper helper(
        frame, eGeomHelper::DEFAULT_COLOUR, eGeomHelper::HF_CULLBACKFACES | eGeomHelper::HF_SHADED,
        static_cast<const eMeshShape*>(shape), count ? &set->m_surfaces[0] : nullptr, count);
    helper.Submit();
}
