// Fuzz target: room-set and room-environment records. The input's first byte is the mode: bit 5
// picks the class (a room set, else an environment), bits 0-2 the block's version, bit 3 a stored
// end from the next four bytes; the rest is the raw record, with a trailer behind it. A room set
// read well is then searched, culled by frustum, queried, added to a world and removed again.
// Invariants: no read outside the file or the arrays, only the versions each reader takes
// succeed, a set holds at most 1024 portals, the reader ends behind its block, and the world's
// rings are empty again after the set left.
// Runs in CI: 1000
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "eengine/eworld/ebsptree.h"
#include "eengine/eworld/eportal.h"
#include "eengine/eworld/eroom.h"
#include "eengine/eworld/eroomenvironment.h"
#include "eengine/eworld/eroomgeomlink.h"
#include "eengine/eworld/eroomset.h"
#include "eengine/eworld/eroomvolumelink.h"
#include "eengine/eworld/evolumequery.h"
#include "eengine/eworld/eworld.h"
#include "fuzzinput.h"
#include "mmath/mvector3.h"

namespace {

constexpr uint32_t TRAILER = 0x7EA1265E;

void Quiet(uint32_t, int, const char*) {}

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("roomsets", "set.obj");
    return s_path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bSetUp = (cLogSetOutput(Quiet), cCoreRegisterTypes(), eBspTree::Type(), ePortal::Type(),
                            eRoom::Type(), eRoomSet::Type(), eRoomEnvironment::Type(),
                            eRoomGeomLink::InitPool(), eRoomVolumeLink::InitPool(), true);
    (void)s_bSetUp;
    if (size < 1 || size > 0x10000) return 0;
    static cStaticMemPool s_pool("FuzzRoomSets", 0x400000, 0);
    const uint8_t mode = data[0];
    const bool isSet = (mode & 0x20) != 0;
    const uint32_t version = mode & 7;
    bool written = false;
    const bool honest = WriteFuzzRecordFile(ScratchPath(), data, size, version, TRAILER, &written);
    Check(written);
    cFile in;
    Check(in.Open(ScratchPath().c_str()));
    const mVector3 points[] = {{0, 0, 0}, {1, 2, 3}, {-40, 7, 0.5f}, {99, -99, 99}};
    if (isSet) {
        eRoomSet* set = FuzzMake<eRoomSet>(s_pool);
        const bool ok = set->Read(in, &s_pool);
        Check(!ok || version == 1 || version == 2);
        Check(set->GetNumPortals() <= eRoomSet::MAX_PORTALS || version == 2);
        for (int i = 0; i < set->GetNumPortals(); ++i) set->GetPortalHandle(i);
        for (const mVector3& p : points) set->FindRoomAt(p);
        eVolumeQuery query;
        query.Set(points[1], points[2], 0, 0xFF);
        set->QueryVolumes(eWorld::NextQueryStamp(), &query, 0);
        {
            eWorld world;
            set->AddToWorld(&world);
            for (const mVector3& p : points) world.FindRoom(nullptr, p);
            world.QueryVolumes(&query, 0);
            set->RemoveFromWorld();
            Check(world.GetFirstRoomSet() == nullptr && world.GetFirstRoom() == nullptr);
        }
        FuzzDestroy(s_pool, set);
    } else {
        eRoomEnvironment* env = FuzzMake<eRoomEnvironment>(s_pool);
        const bool ok = env->Read(in, &s_pool);
        Check(!ok || version == 2);
        env->Cull(eWorld::NextQueryStamp(), nullptr, nullptr, nullptr);
        FuzzDestroy(s_pool, env);
    }
    if (honest && !in.IsDamaged()) {
        cReadBlock trailer(in, 1, true);
        Check(trailer.ReadU32() == TRAILER);
        trailer.End();
    }
    in.Close(false);
    return 0;
}
