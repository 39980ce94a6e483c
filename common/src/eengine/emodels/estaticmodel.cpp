/*
 * Places a static mesh in the world: stores its transform and light id, answers collision queries
 * and chooses what to draw. Initialize sizes the visit words and the walk stack from the
 * template's mesh, and Cull draws nothing until they fit its levels. Cull checks the template,
 * moves the frustum into local space and picks a level by distance. CullLevel applies the near
 * fade, then submits the level whole or hands it to WalkLevel, which goes node by node. Visit
 * words last between calls, so WalkLevel can skip submitting nodes already marked under the same
 * stamp.
 */
#include "eengine/emodels/estaticmodel.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/clog.h"
#include "ccore/cmempool.h"
#include "ccore/crecord.h"
#include "ccore/ctype.h"
#include "eengine/emodels/estaticmesh.h"
#include "eengine/emodels/estaticmodeltemplate.h"
#include "eengine/emodels/estaticshapequery.h"
#include "eengine/ephysics/ecollisioninfo.h"
#include "eengine/ephysics/emeshshape.h"
#include "eengine/ephysics/ephysics.h"
#include "eengine/ephysics/esurfaceset.h"
#include "eengine/erender/ematerial.h"
#include "eengine/erender/emodelmtl.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "mmath/mfrustum.h"

// clang-format off
struct eStaticModel::Record : cRecord<eStaticModel, eStaticGeom, eStaticModel::VERSION, eStaticModel::OLDEST_VERSION,
#if defined(KG_FINAL)
                                      cRecordStep,
#else
                                      cOnWrite<&eStaticModel::WriteFields>,
#endif
                                      cOnRead<&eStaticModel::ReadFields>> {};
// clang-format on
cCLASS_TYPE(eStaticModel, "Static Model", 29, eStaticGeom);

// An empty handle gives false, just like an object of another type.
bool eStaticModel::IsTemplate(cHandle hTemplate) {
    cObject* object = hTemplate.Get();
    return object && DynamicCast<eStaticModelTemplate>(object);
}

eStaticModel* eStaticModel::Create(cHandle hTemplate, cBase* owner) {
    cObject* object = hTemplate.Get();
    eStaticModelTemplate* modelTemplate = object ? DynamicCast<eStaticModelTemplate>(object) : nullptr;
    if (!modelTemplate) return nullptr;
    eGeom* geom = nullptr;
    eGeomTemplate::CreateInstance(cMemPool::GetPool(owner), owner, modelTemplate, &geom);
    // geom starts as null and stays so unless CreateInstance sets it, so callers must be ready for
    // null here too.
    return static_cast<eStaticModel*>(geom);
}

eStaticModel::~eStaticModel() { FreeColorStream(); }

eStaticModelTemplate* eStaticModel::GetStaticModelTemplate() const {
    return static_cast<eStaticModelTemplate*>(GetTemplate());
}

#if !defined(KG_FINAL)
void eStaticModel::Write(cFile& file) const {
    const eStaticModelTemplate* modelTemplate = GetStaticModelTemplate();
    const eStaticMesh* mesh = modelTemplate ? modelTemplate->GetMesh() : nullptr;
    // A lit mesh whose light id differs from the model's only causes a warning; the model is still
    // written.
    if (mesh && mesh->m_bLit && mesh->m_nLightId != m_nLightId)
        cLogWarning("Mesh [%s] is not lit.", mesh->GetName());
    Record::Write(*this, file);
}

void eStaticModel::WriteFields(cWriteBlock& block) const {
    // ReadFields takes the values back in this order: transform, light id, platform data.
    const_cast<eStaticModel*>(this)->GetLocalToWorld().Write(block);
    block.WriteInt(m_nLightId);
    PlatformWrite(block.GetFile());
}
#endif

bool eStaticModel::Read(cFile& file, cMemPool* pool) { return Record::Read(*this, file, pool); }

void eStaticModel::ReadFields(cReadBlock& block) {
    mMatrix4 transform;
    transform.Read(block);
    SetLocalToWorld(transform);
    // Version 1 records hold no light id, so the member keeps the value it had.
    if (block.GetVersion() >= 2) m_nLightId = block.ReadInt();
    // A platform failure is passed on through the block, since this method returns nothing.
    if (!PlatformRead(block.GetFile(), cMemPool::GetPool(this))) block.FailBlock();
}

void eStaticModel::CopyFrom(const cBase* source) {
    const eStaticModel* from = DynamicCast<eStaticModel>(source);
    if (!from || from == this) return;
    eGeom::operator=(*from);
    // Visit words, stack and bin mask are not copied here; Initialize works them out from the
    // template.
    m_nLightId = from->m_nLightId;
}

namespace {

// The union of the flag bytes of the set's materials and of their extra passes.
uint32_t MaterialFlagsOf(const eMaterialSet* set) {
    uint32_t flags = 0;
    for (int i = 0; set && i < set->m_materials.GetSize(); ++i) {
        const eGeomMtl* material = DynamicCast<eGeomMtl>(set->m_materials[i].Get());
        if (!material) continue;
        flags |= material->m_nFlags;
        // Extra passes are followed one step deep: the passes of a pass add no flags.
        for (int p = 0; p < material->m_hMultipass.GetSize(); ++p)
            if (const eGeomMtl* pass = DynamicCast<eGeomMtl>(material->m_hMultipass[p].Get()))
                flags |= pass->m_nFlags;
    }
    return flags;
}

// The bins a model of the set is culled into: those of any of its materials.
uint32_t BinBitsOf(const eMaterialSet* set) {
    uint32_t bins = 0;
    for (int i = 0; set && i < set->m_materials.GetSize(); ++i)
        if (const eGeomMtl* material = DynamicCast<eGeomMtl>(set->m_materials[i].Get()))
            bins |= material->m_nBinBits;
    return bins;
}

}  // namespace

// Derives from the template what drawing needs: material flags, bin mask, radius, colour stream,
// visit words and stack. It has to run again when the mesh's trees change, because the offsets and
// sizes come from their node counts.
void eStaticModel::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) eStaticGeom::Initialize(pool, true);
    const eStaticModelTemplate* modelTemplate = GetStaticModelTemplate();
    const eStaticMesh* mesh = modelTemplate ? modelTemplate->GetMesh() : nullptr;
    const eMaterialSet* set = modelTemplate ? modelTemplate->GetMaterialSet() : nullptr;
    // Without a material set the old flags stay, while the bin mask below becomes 0.
    if (set) m_nMaterialFlags = MaterialFlagsOf(set);
    SetBinMask(BinBitsOf(set));
    // A negative radius stands for having no mesh.
    SetRadius(mesh ? mesh->m_fRadius : -1.0f);
    UpdateColorStream(pool);
    CheckSurfaceCount();
    int total = 0, largest = 0;
    const int levels = mesh ? mesh->GetNumLods() : 0;
    m_visitStart.SetSize(levels, 0);
    for (int l = 0; l < levels; ++l) {
        // All levels share one array of words, each starting where the one before ends: levels of
        // 5, 3 and 1 nodes start at 0, 5 and 8 and need 9 words.
        m_visitStart[l] = total;
        const int nodes = mesh->GetLod(l).m_nodes.GetSize();
        total += nodes;
        largest = nodes > largest ? nodes : largest;
    }
    m_visits.SetSize(total, 0u);
    // Words kept from an earlier call are cleared too, so that no mark made for another tree
    // layout survives.
    for (int i = 0; i < m_visits.GetSize(); ++i) m_visits[i] = 0;
    // One level is walked at a time, so a stack as large as the biggest tree serves them all.
    m_stack.SetSize(largest, StackEntry());
    // Without room for the words or the stack the model is not drawn.
    if (m_visits.GetSize() != total || m_stack.GetSize() != largest) m_visitStart.SetSize(0, 0);
}

// Only warns, and stays silent when the mesh, its collision or the surface set is absent. A
// differing count is tolerable because GetSurface checks its index against the set.
void eStaticModel::CheckSurfaceCount() const {
    const eStaticModelTemplate* modelTemplate = GetStaticModelTemplate();
    const eStaticMesh* mesh = modelTemplate ? modelTemplate->GetMesh() : nullptr;
    const eSurfaceSet* set = modelTemplate ? modelTemplate->GetSurfaceSet() : nullptr;
    if (!mesh || !mesh->GetCollision() || !set) return;
    if (set->GetNumSurfaces() != int(mesh->GetCollision()->GetNumSurfaces()))
        cLogWarning("SurfaceSet[%s] being applied to StaticModel [%s] has a differing number of surfaces.",
                    set->GetName(), mesh->GetName());
}

// Tells whether the model can be drawn, logging the first reason why not. Cull relies on it: after
// true, the template and its mesh are not null.
bool eStaticModel::CheckTemplate() const {
    const eStaticModelTemplate* modelTemplate = GetStaticModelTemplate();
    if (!modelTemplate) {
        cLogWarning("StaticModel has no assigned template!");
        return false;
    }
    const eStaticMesh* mesh = modelTemplate->GetMesh();
    if (!mesh) {
        cLogWarning("StaticModel template [%s] uses an invalid mesh", modelTemplate->GetName());
        return false;
    }
    // A mesh without materials needs no set; Cull leaves such a mesh undrawn by its own test.
    if (mesh->GetNumMaterials() == 0) return true;
    const eMaterialSet* set = modelTemplate->GetMaterialSet();
    if (!set) {
        cLogWarning("StaticModel template [%s] uses an NULL material set.", modelTemplate->GetName());
        return false;
    }
    // Only too few materials fail: for a mesh with 3, a set of 2 is refused and a set of 4 passes.
    if (uint32_t(set->m_materials.GetSize()) < mesh->GetNumMaterials()) {
        cLogWarning(
            "StaticModel template [%s], with Mesh[%s] uses a material set [%s] that does not have an equal "
            "number of materials",
            modelTemplate->GetName(), mesh->GetName(), set->GetName());
        return false;
    }
    return true;
}

eSurface* eStaticModel::GetSurface(uint32_t n) const {
    const eStaticModelTemplate* modelTemplate = GetStaticModelTemplate();
    const eSurfaceSet* set = modelTemplate ? modelTemplate->GetSurfaceSet() : nullptr;
    // The index is unsigned, so a negative number passed in becomes a huge one and gives null.
    return set && n < uint32_t(set->GetNumSurfaces()) ? set->GetSurface(int(n)) : nullptr;
}

void eStaticModel::OnRemovedFromWorld() {
    if (ePhysics* physics = ePhysics::Get()) physics->OnGeomRemoved(this);
}

namespace {

const eShape* CollisionOf(const eCollisionInfo& info, const eStaticModelTemplate* modelTemplate) {
    // A shape named by the query goes before the mesh's own. The result may be null, which
    // eStaticShapeQuery answers with false.
    if (info.pShape) return info.pShape;
    const eStaticMesh* mesh = modelTemplate ? modelTemplate->GetMesh() : nullptr;
    return mesh ? mesh->GetCollision() : nullptr;
}

// The first model material of the redraw list; null for none.
const eModelMtl* FirstModelMaterial(int count, eMaterial* const* materials) {
    for (int i = 0; i < count; ++i)
        if (const eModelMtl* material = materials[i] ? DynamicCast<eModelMtl>(materials[i]) : nullptr)
            return material;
    return nullptr;
}

}  // namespace

bool eStaticModel::RayTest(const eCollisionInfo& info, const mSegment& segment, mVector3& point,
                           mVector3& normal, float& distance) {
    return eStaticShapeQuery::RayTest(CollisionOf(info, GetStaticModelTemplate()), info, segment, point,
                                      normal, distance);
}

bool eStaticModel::SweepTest(const eCollisionInfo& info, const mSegment& segment, float radius,
                             mVector3& point, mVector3& normal, float& distance) {
    return eStaticShapeQuery::SweepTest(CollisionOf(info, GetStaticModelTemplate()), info, segment, radius,
                                        point, normal, distance);
}

bool eStaticModel::SweepTriangles(const eCollisionInfo& info, int count, const mSphere* spheres,
                                  const mSegment* sweeps, eContactCollector& collector) {
    return eStaticShapeQuery::SweepTriangles(CollisionOf(info, GetStaticModelTemplate()), info, count,
                                             spheres, sweeps, collector);
}

bool eStaticModel::CollideTriangles(const eCollisionInfo& info, int count, const mSphere* spheres,
                                    eContactCollector& collector) {
    return eStaticShapeQuery::CollideTriangles(CollisionOf(info, GetStaticModelTemplate()), info, count,
                                               spheres, collector);
}

void eStaticModel::Cull(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins,
                        uint32_t clipFlags, int redrawCount, eMaterial* const* redrawMaterials, float fade) {
    const uint32_t render = eCameraBins::GetRenderFlags();
    // Comes before the tests below, so collision is drawn even when the flag for this kind of
    // model is off.
    if (render & RENDER_DEBUG) DrawCollision(camera);
    const bool centred = (GetGeomFlags() & GF_CAMERACENTERED) != 0;
    if (!(render & (centred ? RENDER_CAMERA_CENTERED : RENDER_STATIC_MODELS))) return;
    if (!CheckTemplate()) return;
    const eStaticModelTemplate* modelTemplate = GetStaticModelTemplate();
    const eStaticMesh* mesh = modelTemplate->GetMesh();
    // The last test fails when Initialize could not get its memory, or when the mesh's level count
    // has changed since; the offsets would then not fit the levels.
    if (mesh->GetNumMaterials() == 0 || mesh->GetNumLods() == 0 ||
        m_visitStart.GetSize() != mesh->GetNumLods())
        return;
    const eModelMtl* override = FirstModelMaterial(redrawCount, redrawMaterials);
    // A redraw list without any model material means there is nothing to redraw with, not a normal
    // draw.
    if (redrawCount > 0 && !override) return;
    const mMatrix4& localToWorld = GetLocalToWorld();
    mMatrix4 worldToLocal;
    // Moving the frustum once into the model's space spares transforming every node box into the
    // world.
    worldToLocal.SetInverseAffine(localToWorld);
    mFrustum local;
    local.Transform(*frustum, worldToLocal);
    const float depth = camera->GetScaledDistance(localToWorld.m_pos);
    // The large-tree flag is judged by level 0 and used for whichever level is drawn. Lighting
    // needs both a lit mesh and colour data on this model.
    const Pass pass = {stamp,
                       camera,
                       bins,
                       &local,
                       override,
                       depth,
                       mesh->GetLod(0).m_nodes.GetSize() > LARGE_TREE_NODES,
                       mesh->m_bLit && m_pColorData};
    // Camera-centred models are submitted whole at level 0, with no choice by distance and no node
    // walk.
    if (centred) {
        SubmitTriLists(camera, bins, 0, override, fade, pass.bLarge, depth, pass.bLit, clipFlags);
        return;
    }
    const cArray<float>& distances = modelTemplate->m_lodDistances;
    // A level without a distance cannot be chosen, nor a distance without a level.
    const int levels = mesh->GetNumLods() < distances.GetSize() ? mesh->GetNumLods() : distances.GetSize();
    for (int i = 0; i < levels; ++i) {
        // The first distance beyond the depth wins: with 50 and 100, depth 30 takes level 0 and
        // depth 50 takes level 1, as the test is strict.
        if (distances[i] > depth) return CullLevel(pass, i, clipFlags, fade);
        // Past the last distance the last level fades out, its opacity replacing the caller's
        // fade. Halfway through FAR_FADE it is 0.5; from the end of that range on, nothing is
        // drawn.
        if (i == levels - 1 && depth < distances[i] + FAR_FADE)
            return CullLevel(pass, i, clipFlags, 1.0f - (depth - distances[i]) / FAR_FADE);
    }
}

void eStaticModel::CullLevel(const Pass& pass, int level, uint32_t clipFlags, float opacity) {
    const float nearDistance = GetStaticModelTemplate()->m_fNearDistance;
    const bool perspective = !pass.pCamera->GetFrustum().IsOrtho();
    // The near fade applies to perspective cameras only, and a near distance of 0 turns it off.
    if (perspective && !(pass.pCamera->GetFlags() & eCamera::FLAG_NO_NEAR_FADE) && nearDistance != 0.0f) {
        if (pass.fDepth < nearDistance) return;
        // Rises from 0 at the near distance to 1 at the end of NEAR_FADE, replacing the opacity
        // passed in rather than multiplying it.
        if (pass.fDepth < nearDistance + NEAR_FADE) opacity = (pass.fDepth - nearDistance) / NEAR_FADE;
    }
    const eStaticMeshLod& lod = GetStaticModelTemplate()->GetMesh()->GetLod(level);
    // When the model is wholly inside, or its tree has at most two nodes, testing single nodes
    // gains nothing.
    if (clipFlags == mFrustum::CLIP_INSIDE || lod.m_nodes.GetSize() <= 2) {
        SubmitTriLists(pass.pCamera, pass.pBins, level, pass.pOverride, opacity, pass.bLarge, pass.fDepth,
                       pass.bLit, clipFlags);
        // Marks each node as seen, so a later walk of this level under the same stamp submits none
        // of them again.
        for (int n = 0; n < lod.m_nodes.GetSize(); ++n)
            m_visits[m_visitStart[level] + n] = uint32_t(pass.nStamp) * 4u;
        return;
    }
    WalkLevel(pass, level, clipFlags, opacity);
}

// Walks the tree depth first with an explicit stack, submitting the nodes not yet marked under
// this stamp. CullLevel comes here only with more than two nodes, so the root exists and the stack
// has room for it.
void eStaticModel::WalkLevel(const Pass& pass, int level, uint32_t clipFlags, float opacity) {
    const eStaticMeshLod& lod = GetStaticModelTemplate()->GetMesh()->GetLod(level);
    uint32_t* visits = &m_visits[m_visitStart[level]];
    // A visit word holds the stamp above its low two bits, which count children. Stamp 7 gives 28,
    // and after two children with triangle lists were submitted the word is 30.
    const uint32_t stampWord = uint32_t(pass.nStamp) * 4u;
    const float scale = GetScale();
    int top = 0;
    // The root has no parent, hence -1, and starts with the planes the caller still wants tested.
    m_stack[top++] = {0, -1, int(clipFlags)};
    while (top > 0) {
        const StackEntry entry = m_stack[--top];
        const eStaticMeshLodNode& node = lod.m_nodes[entry.nNode];
        int clip = entry.nClip;
        // A node under a parent that is fully inside inherits that result and skips its box test.
        if (clip != mFrustum::CLIP_INSIDE) {
            // The box is copied because it is scaled below, and the mesh's own must stay as it is
            // for other users.
            mBox box = lod.m_boxes[entry.nNode];
            if (scale != 1.0f) {
                box.m_min.Scale(scale);
                box.m_max.Scale(scale);
            }
            clip = pass.pFrustum->ClipBox(box, clip);
            // Dropping the node here also drops its whole subtree for this frustum, without
            // marking it.
            if (clip == mFrustum::CLIP_OUTSIDE) continue;
        }
        // Marked once inside: a node outside one portal's frustum may still be seen through the next.
        const bool seen = (visits[entry.nNode] & ~3u) == stampWord;
        if (seen && node.GetNumChildren() == 0 && (visits[entry.nNode] & 3u) == 0) continue;
        if (!seen) {
            visits[entry.nNode] = stampWord;
            // Nodes without a triangle list are marked and walked through but submit nothing.
            if (node.nTriListStart != eStaticMeshLodNode::NO_TRILIST) {
                if (entry.nParent >= 0) {
                    uint32_t& parent = visits[entry.nParent];
                    // Adds one to the parent's low two bits and keeps its stamp. A node has at
                    // most three children, so the count fits.
                    parent = (parent & ~3u) | ((parent + 1u) & 3u);
                }
                SubmitNode(pass.pCamera, pass.pBins, level, entry.nNode, pass.pOverride, opacity, pass.fDepth,
                           pass.bLit, uint32_t(clip));
            }
        }
        // 0x2000 is the lowest of the three child bits, so a smaller value means a leaf. Nodes
        // seen before still pass here, because a child outside the last frustum may lie inside
        // this one.
        if (node.m_nChildren < 0x2000) continue;
        const int first = node.GetFirstChild(), count = node.GetNumChildren();
        // The size test keeps pushes within the stack. Children come off in reverse: of 5 and 6,
        // node 6 is visited first.
        for (int c = 0; c < count && top < m_stack.GetSize(); ++c)
            m_stack[top++] = {first + c, entry.nNode, clip};
    }
}
