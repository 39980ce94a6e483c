// Fuzz target: shape records from hostile bytes. Behind a valid file header the input is read as a
// sphere shape record (its block holding the common shape block, then the radius); the shape is
// then copied and asked for its box, volume and support point. Invariants: the name stays
// terminated, a failed read leaves the constructed values, and nothing is allocated.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cstaticmempool.h"
#include "eengine/esphereshape.h"
#include "fuzzinput.h"
#include "mmath/mbox.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("shapes");
    return s_path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = (cLogSetOutput(Quiet), eSphereShape::Type(), true);
    static cStaticMemPool s_pool("FuzzShapes", 0x10000, 0);
    (void)s_bReady;
    if (!WriteFuzzObjectFile(ScratchPath(), data, size)) return 0;
    const uint32_t used = s_pool.GetAllocator()->GetUsedSize();
    eSphereShape sphere;
    bool ok = false;
    {
        cFile file;
        if (!file.Open(ScratchPath().c_str())) std::abort();
        ok = sphere.Read(file, &s_pool);
        file.Close(false);
    }
    if (!std::memchr(sphere.GetShapeName().c_str(), 0, cName::MAX_LENGTH)) std::abort();
    if (!ok && (sphere.GetBoundingRadius() != -1.0f || sphere.GetStepLimit() != 0.0f)) std::abort();
    eSphereShape copy;
    copy.CopyFrom(&sphere);
    mBox box;
    copy.ComputeAABB(box, copy.GetLocalTransform());
    mVector3 point;
    copy.GetSupportPoint(mVector3::UnitZ(), mMatrix4::Identity(), point);
    (void)copy.GetVolume();
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}
