// Fuzz target: shape records from hostile bytes. The first byte picks the kind (sphere, multisphere,
// box, capsule, cylinder, triangle, convex hull or compound, whose children may be any of them);
// behind a valid file header the rest is read as that kind's record, made in a pool. The shape is
// then copied and asked for its box, volume, inertia, support feature, a ray and its submerged part.
// Invariants: the name stays terminated, a failed sphere read leaves the constructed values, and
// once both shapes are deleted the pool holds what it held before.
// Runs in CI: 1000

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctype.h"
#include "eengine/ephysics/eboxshape.h"
#include "eengine/ephysics/ecapsuleshape.h"
#include "eengine/ephysics/ecollisioninfo.h"
#include "eengine/ephysics/ecollisionsupport.h"
#include "eengine/ephysics/ecompoundshape.h"
#include "eengine/ephysics/econvexhullshape.h"
#include "eengine/ephysics/ecylindershape.h"
#include "eengine/ephysics/emultisphereshape.h"
#include "eengine/ephysics/esphereshape.h"
#include "eengine/ephysics/esubmergedsurface.h"
#include "eengine/ephysics/etriangleshape.h"
#include "fuzzinput.h"
#include "mmath/mbox.h"
#include "mmath/mplane.h"
#include "mmath/msegment.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("shapes");
    return s_path;
}

cType* KindOf(uint8_t selector) {
    cType* const kinds[] = {eSphereShape::Type(),     eMultiSphereShape::Type(), eBoxShape::Type(),
                            eCapsuleShape::Type(),    eCylinderShape::Type(),    eTriangleShape::Type(),
                            eConvexHullShape::Type(), eCompoundShape::Type()};
    return kinds[selector % (sizeof(kinds) / sizeof(kinds[0]))];
}

// The queries every kind answers for any data it read.
void Exercise(const eShape& shape) {
    mBox box;
    shape.ComputeAABB(box, shape.GetLocalTransform());
    (void)shape.GetVolume();
    mVector3 inertia, point, normal, centre;
    shape.ComputeInertia(1.0f, inertia);
    shape.GetSupportPoint(mVector3::UnitZ(), mMatrix4::Identity(), point);
    if (shape.GetType() != eSphereShape::Type() && shape.GetType() != eMultiSphereShape::Type() &&
        shape.GetType() != eCompoundShape::Type()) {
        eCollisionSupport feature;
        shape.GetSupportFeature(mVector3(0.48f, 0.6f, 0.64f), mMatrix4::Identity(), feature);
    }
    eCollisionInfo info{};
    float distance;
    (void)shape.RayTest(mSegment(mVector3(0.1f, 0.2f, 5.0f), mVector3(-0.1f, 0.1f, -5.0f)), info, point,
                        normal, distance);
    eSubmergedSurface surface;
    float volume;
    shape.GetSubmergedVolume(surface, mPlane(mVector3::UnitZ(), 0.0f), mMatrix4::Identity(), volume, centre);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = (cLogSetOutput(Quiet), KindOf(0), true);
    static cStaticMemPool s_pool("FuzzShapes", 0x100000, 0);
    (void)s_bReady;
    if (size < 1) return 0;
    cType* kind = KindOf(data[0]);
    if (!WriteFuzzObjectFile(ScratchPath(), data + 1, size - 1)) return 0;
    const uint32_t used = s_pool.GetAllocator()->GetUsedSize();
    eShape* shape = static_cast<eShape*>(kind->New(&s_pool, nullptr));
    eShape* copy = static_cast<eShape*>(kind->New(&s_pool, nullptr));
    if (!shape || !copy) std::abort();
    bool ok = false;
    {
        cFile file;
        if (!file.Open(ScratchPath().c_str())) std::abort();
        ok = shape->Read(file, &s_pool);
        file.Close(false);
    }
    if (!std::memchr(shape->GetShapeName().c_str(), 0, cName::MAX_LENGTH)) std::abort();
    if (!ok && kind == eSphereShape::Type() &&
        (shape->GetBoundingRadius() != -1.0f || shape->GetStepLimit() != 0.0f))
        std::abort();
    // Triangle slots that are never called assert; the rest answer for whatever was read.
    if (kind != eTriangleShape::Type()) {
        copy->CopyFrom(shape);
        Exercise(*copy);
    }
    delete copy;
    delete shape;
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}
