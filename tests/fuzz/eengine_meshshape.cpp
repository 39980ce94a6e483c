// Fuzz target: mesh-shape records from hostile bytes. Behind a valid file header the input is read
// as a mesh record in a pool; a mesh that reads is copied, and every one of its groups (and one past
// them) is asked for a ray, a sweep, embedded spheres and a box and a sphere resting on it. The copy
// then becomes the collision object of a static model in a world, which a "Cull Box" around the
// shape's bounds and a "Cast Ray" through them walk (the tree walk bounded, every index checked).
// Invariants: a read that fails leaves an empty mesh, and once both meshes are deleted the pool
// holds what it held before.
// Runs in CI: 1000

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ccore/cfile.h"
#include "ccore/cguid.h"
#include "ccore/clog.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctype.h"
#include "eengine/emodels/ecollisioniterator.h"
#include "eengine/emodels/estaticmesh.h"
#include "eengine/emodels/estaticmodel.h"
#include "eengine/emodels/estaticmodeltemplate.h"
#include "eengine/ephysics/eboxshape.h"
#include "eengine/ephysics/ecollisioninfo.h"
#include "eengine/ephysics/ecollisionresult.h"
#include "eengine/ephysics/econtactcollector.h"
#include "eengine/ephysics/emeshshape.h"
#include "eengine/ephysics/esphereshape.h"
#include "eengine/ephysics/esurface.h"
#include "eengine/ephysics/esurfaceset.h"
#include "eengine/eworld/eworld.h"
#include "emeshbuilder.h"
#include "fuzzinput.h"
#include "mmath/msegment.h"
#include "mmath/msphere.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("meshshape");
    return s_path;
}

void Exercise(const eMeshShape& mesh) {
    eBoxShape box;
    box.SetHalfExtents(mVector3(0.5f, 0.5f, 0.5f));
    eSphereShape sphere;
    sphere.SetRadius(0.5f);
    mMatrix4 pose = mMatrix4::Identity();
    const mBox& bounds = mesh.GetBounds();
    pose.m_pos.Set(0.5f * (bounds.m_min.x + bounds.m_max.x), 0.5f * (bounds.m_min.y + bounds.m_max.y),
                   0.5f * (bounds.m_min.z + bounds.m_max.z));
    const mSphere spheres[2] = {mSphere(pose.m_pos, 1.0f), mSphere(mVector3::Zero(), 0.5f)};
    mVector3 below = pose.m_pos;
    below.z -= 2.0f;
    const mSegment sweeps[2] = {mSegment(pose.m_pos, below), mSegment(mVector3(0, 0, 3), mVector3(0, 0, -3))};
    for (int g = 0; g <= mesh.GetNumGroups() && g < 64; ++g) {
        eCollisionInfo info{};
        info.nTriangle = uint16_t(g);
        mVector3 point, normal;
        float distance;
        (void)mesh.RayTest(sweeps[1], info, point, normal, distance);
        (void)mesh.SweepTest(spheres[1], sweeps[0], info, point, normal, distance);
        eContactCollector collector;
        (void)mesh.EmbedSpheres(2, spheres, info, collector);
        (void)mesh.SweepSpheres(2, spheres, sweeps, info, collector);
        eCollisionResult boxResult, sphereResult;
        (void)box.Collide(mesh, 0, uint32_t(g), pose, mMatrix4::Identity(), boxResult);
        (void)sphere.Collide(mesh, 0, uint32_t(g), pose, mMatrix4::Identity(), sphereResult);
    }
}

class FuzzSurface : public eSurface {
public:
    void CopyFrom(const cBase*) override {}
};

// A surface for every index a group can name, the first a trigger.
eSurfaceSet* Surfaces() {
    static cStaticMemPool s_setPool("FuzzMeshShapeSurfaces", 0x10000, 0);
    static FuzzSurface s_solid, s_trigger;
    static eSurfaceSet* s_pSet = nullptr;
    if (s_pSet) return s_pSet;
    s_solid.SetGUID(cGUID(0xF022, 1));
    s_trigger.SetGUID(cGUID(0xF022, 2));
    cManager::Add(&s_solid);
    cManager::Add(&s_trigger);
    s_solid.SetCollisionMask(eCollisionMask(-1));
    s_trigger.SetCollisionMask(eCollisionMask(-1));
    s_trigger.SetFlags(eSurface::SF_TRIGGER);
    s_pSet = static_cast<eSurfaceSet*>(cNewObject<eSurfaceSet>(&s_setPool, nullptr));
    for (int i = 0; i < 256; ++i) s_pSet->m_surfaces.Add(cHandleT<eSurface>(i == 0 ? &s_trigger : &s_solid));
    return s_pSet;
}

// The shape (which the mesh then owns) as a static model's collision in a world, walked by a cull
// and a ray; everything made here is deleted again.
void Query(eMeshShape* shape, cMemPool* pool) {
    static uint32_t s_nNext = 0;
    eWorld world;
    eStaticMesh* mesh = eMeshBuilder::BuildStatic(pool, {}, shape);
    mesh->m_fRadius = shape->GetBoundingRadius() > 0.0f ? shape->GetBoundingRadius() : 1.0f;
    eStaticModelTemplate* modelTemplate = eMeshBuilder::BuildStaticModel(pool, mesh, nullptr, Surfaces());
    modelTemplate->SetGUID(cGUID(0xF023, ++s_nNext));
    cManager::Add(modelTemplate);
    eStaticModel* model = static_cast<eStaticModel*>(cNewObject<eStaticModel>(pool, nullptr));
    model->SetTemplate(modelTemplate->GetHandle(), true);
    model->SetWorld(&world);
    model->SetGeomFlags(eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE, 0);
    eGeom::UpdateAll();
    mBox bounds = shape->GetBounds();
    if (bounds.IsEmpty() || !(bounds.m_max.x - bounds.m_min.x < 1e30f))
        bounds = mBox(mVector3(-1, -1, -1), mVector3(1, 1, 1));
    for (uint32_t flags : {0u, uint32_t(eCullBoxIterator::CIF_SKIPTRIGGERS)}) {
        static eCollisionBins s_bins;
        s_bins.Clear();
        eCullBoxIterator cull(&world, nullptr, 0xFFFFFFFFu, flags, &s_bins);
        eCullBoxQuery box;
        box.SetBox(bounds);
        cull.SetQuery(box);
        cull.Iterate();
        eRayCastResult result;
        eCastRayIterator ray(&world, nullptr, 0xFFFFFFFFu, flags, nullptr);
        ray.SetQuery(eCastRayQuery{mSegment(bounds.m_max, bounds.m_min)});
        ray.SetResult(&result);
        ray.Iterate();
    }
    model->SetGeomFlags(0, eGeom::GF_VISIBLE);
    model->ClearWorld();
    delete model;
    delete modelTemplate;
    delete mesh;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady =
        (cLogSetOutput(Quiet), eMeshShape::Type(), eStaticMesh::Type(), eStaticModel::Type(),
         eStaticModelTemplate::Type(), eSurfaceSet::Type(), Surfaces(), true);
    static cStaticMemPool s_pool("FuzzMeshShape", 0x100000, 0);
    (void)s_bReady;
    if (!WriteFuzzObjectFile(ScratchPath(), data, size)) return 0;
    const uint32_t used = s_pool.GetAllocator()->GetUsedSize();
    eMeshShape* mesh = static_cast<eMeshShape*>(eMeshShape::Type()->New(&s_pool, nullptr));
    eMeshShape* copy = static_cast<eMeshShape*>(eMeshShape::Type()->New(&s_pool, nullptr));
    if (!mesh || !copy) std::abort();
    bool ok = false;
    {
        cFile file;
        if (!file.Open(ScratchPath().c_str())) std::abort();
        ok = mesh->Read(file, &s_pool);
        file.Close(false);
    }
    if (!ok && (mesh->GetNumTriangles() != 0 || mesh->GetNumGroups() != 0)) std::abort();
    copy->CopyFrom(mesh);
    Exercise(*copy);
    Query(copy, &s_pool);
    delete mesh;
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}
