// Fuzz target: mesh-shape records from hostile bytes. Behind a valid file header the input is read
// as a mesh record in a pool; a mesh that reads is copied, and every one of its groups (and one past
// them) is asked for a ray, a sweep, embedded spheres and a box and a sphere resting on it.
// Invariants: a read that fails leaves an empty mesh, and once both meshes are deleted the pool
// holds what it held before.
// Runs in CI: 5000

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctype.h"
#include "eengine/eboxshape.h"
#include "eengine/ecollisioninfo.h"
#include "eengine/ecollisionresult.h"
#include "eengine/econtactcollector.h"
#include "eengine/emeshshape.h"
#include "eengine/esphereshape.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = (cLogSetOutput(Quiet), eMeshShape::Type(), true);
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
    delete copy;
    delete mesh;
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}
