// Fuzz target: dynamic-mesh, static-mesh, animation and controller-template records from hostile
// bytes. The first input byte picks the class; the rest follows a valid file header and is read in
// a pool. A mesh that reads is asked for its nodes and colliders by name and for the transform
// between every node and each of its first ancestors; an animation is sampled at random times into
// a pose buffer of its node count and asked for every node's motion. Invariants: a read that fails
// leaves the object empty, and once it is deleted the pool holds what it held before.
// Runs in CI: 3000

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctype.h"
#include "eengine/emodels/eanimation.h"
#include "eengine/emodels/edynamicmesh.h"
#include "eengine/emodels/estaticmesh.h"
#include "eengine/ephysics/ephysicscontrollertemplate.h"
#include "fuzzinput.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("meshes");
    return s_path;
}

// A template of no controller class: only its record is read.
class FuzzTemplate : public ePhysicsControllerTemplate {
public:
    explicit FuzzTemplate(cBase* owner = nullptr) : ePhysicsControllerTemplate(owner) {}
    void CopyFrom(const cBase* source) override { ePhysicsControllerTemplate::CopyFrom(source); }
    void SetMesh(const cHandleT<eDynamicMesh>& mesh) override { hMesh = mesh; }
    cType* GetControllerType() const override { return nullptr; }
};

void Exercise(const eDynamicMesh& mesh) {
    const int n = mesh.GetNumNodes();
    for (int i = 0; i < n && i < 64; ++i) {
        (void)mesh.FindNode(mesh.GetNode(i).m_name, i);
        for (int p = i - 1; p >= 0 && p >= i - 4; --p) {
            mMatrix4 m;
            (void)mesh.GetRelativeTransform(i, p, m);
        }
    }
    for (int i = 0; i < mesh.GetNumColliders(); ++i)
        if (const eShape* shape = mesh.GetCollider(i)) (void)mesh.FindCollider(shape->GetShapeName());
}

void Exercise(const eAnimation& animation, uint32_t seed) {
    std::vector<eNodePose> poses(size_t(animation.GetNumNodes()) + 1);
    eMorphWeights morph;
    morph.m_nSize = eMorphWeights::MAX_CHANNELS;
    const int32_t length = animation.GetLength().GetTicks();
    for (int k = 0; k < 8; ++k) {
        seed = seed * 1664525u + 1013904223u;
        const cTime t(int32_t(seed % (2 * uint64_t(length) + 3)) - 1);
        (void)animation.Sample(t, k == 0 ? 1.0f : 0.5f, poses.data(), animation.GetNumNodes(), &morph,
                               (k & 1) != 0);
    }
    for (int node = 0; node < animation.GetNumNodes(); ++node) {
        mVector3 d = mVector3::Zero();
        mQuat r = mQuat::Identity();
        animation.GetNodeDelta(node, cTime(length / 3), cTime(length / 4), 1.0f, d, r);
    }
}

template <class T>
bool ReadInto(T& object, cStaticMemPool& pool) {
    cFile file;
    if (!file.Open(ScratchPath().c_str())) std::abort();
    const bool ok = object.Read(file, &pool);
    file.Close(false);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = (cLogSetOutput(Quiet), eDynamicMesh::Type(), eStaticMesh::Type(),
                            eAnimation::Type(), ePhysicsControllerTemplate::Type(), true);
    static cStaticMemPool s_pool("FuzzMeshes", 0x400000, 0);
    (void)s_bReady;
    if (size < 1 || !WriteFuzzObjectFile(ScratchPath(), data + 1, size - 1)) return 0;
    const uint32_t used = s_pool.GetAllocator()->GetUsedSize();
    switch (data[0] % 4) {
        case 0: {
            auto* mesh = static_cast<eDynamicMesh*>(eDynamicMesh::Type()->New(&s_pool, nullptr));
            if (!ReadInto(*mesh, s_pool) &&
                (mesh->GetNumNodes() || mesh->GetNumColliders() || mesh->GetShadowData()))
                std::abort();
            Exercise(*mesh);
            delete mesh;
            break;
        }
        case 1: {
            auto* mesh = static_cast<eStaticMesh*>(eStaticMesh::Type()->New(&s_pool, nullptr));
            if (!ReadInto(*mesh, s_pool) && (mesh->GetNumLods() || mesh->GetCollision())) std::abort();
            delete mesh;
            break;
        }
        case 2: {
            auto* animation = static_cast<eAnimation*>(eAnimation::Type()->New(&s_pool, nullptr));
            if (!ReadInto(*animation, s_pool) && animation->GetNumNodes()) std::abort();
            Exercise(*animation, size);
            delete animation;
            break;
        }
        default: {
            FuzzTemplate* controllerTemplate = FuzzMake<FuzzTemplate>(s_pool);
            (void)ReadInto(*controllerTemplate, s_pool);
            FuzzDestroy(s_pool, controllerTemplate);
            break;
        }
    }
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}
