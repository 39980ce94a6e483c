// Fuzz target: room and volume records, then queries. The input's first byte is the mode: bit 5
// picks the class (a room, else a volume), bits 0-2 the block's version, bit 3 a stored end from
// the next four bytes; the rest is the raw record, with a trailer behind it. With bit 4 (rooms) a
// well-formed version-4 room is written whose room tree comes from the input's words, so that the
// tree's check meets hostile trees (children out of range or reached twice, leaves past the
// handles, deep chains). Invariants: no read outside the file or the arrays, no endless walk, the
// reader ends behind its block, and a room with unequal portal and visibility arrays fails.
// Runs in CI: 1000
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cwriteblock.h"
#include "eengine/eworld/ebsptree.h"
#include "eengine/eworld/efluidvolume.h"
#include "eengine/eworld/elightgrid.h"
#include "eengine/eworld/eroom.h"
#include "eengine/eworld/eroomgeomlink.h"
#include "eengine/eworld/eroomvolumelink.h"
#include "eengine/eworld/evolume.h"
#include "eengine/eworld/evolumequery.h"
#include "fuzzinput.h"
#include "mmath/mbox.h"
#include "mmath/mvector3.h"

namespace {

constexpr uint32_t TRAILER = 0x7EA1200F;

void Quiet(uint32_t, int, const char*) {}

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("rooms", "room.obj");
    return s_path;
}

uint16_t Half(const uint8_t* data, size_t size, size_t& at) {
    uint16_t h = 0;
    for (int i = 0; i < 2; ++i) h = static_cast<uint16_t>(h | (at < size ? data[at++] : 0) << (8 * i));
    return h;
}

// A version-4 room with no portals and a room tree of the input's nodes over the input's count of
// (null) room handles.
bool WriteStructuredRoom(const uint8_t* data, size_t size) {
    cFile file;
    if (!file.Create(ScratchPath().c_str())) return false;
    size_t at = 1;
    const uint32_t nodes = (size > 1 ? data[1] : 0) % 80, rooms = (size > 2 ? data[2] : 0) % 16;
    at = 3;
    {
        cWriteBlock block(file, eRoom::VERSION);
        eRoom room;
        room.cObject::Write(file);
        block.WriteU32(eRoom::RF_CONTAINER);
        mBox(mVector3(-100, -100, -100), mVector3(100, 100, 100)).Write(block);
        block.WriteInt(-1);  // no tree
        block.WriteU32(0);   // portals
        cHandle().Write(block);
        block.WriteU32(nodes);
        for (uint32_t i = 0; i < nodes; ++i) {
            block.WriteU16(Half(data, size, at) % 24);
            const uint16_t w = Half(data, size, at);
            // Small children and counts, so the check walks the tree.
            block.WriteU16(static_cast<uint16_t>((w & 0x8000) | (w % 90)));
            mBox(mVector3(-50, -50, -50), mVector3(50, 50, 50)).Write(block);
        }
        block.WriteU32(rooms);
        for (uint32_t i = 0; i < rooms; ++i) cHandle().Write(block);
        block.WriteU32(0);  // materials
        block.WriteU32(0);  // visibility entries
        mMatrix4::Identity().Write(block);
        block.WriteU32(0);  // references
        cHandle().Write(block);
        block.WriteU32(0);   // fluid volumes
        block.WriteInt(-1);  // light grid
        block.WriteBool(false);
        block.End();
    }
    cWriteBlock trailer(file, 1);
    trailer.WriteU32(TRAILER);
    trailer.End();
    file.Close();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bSetUp = (cLogSetOutput(Quiet), cCoreRegisterTypes(), eBspTree::Type(),
                            eFluidVolume::Type(), eLightGrid::Type(), eRoom::Type(), eVolume::Type(),
                            eRoomGeomLink::InitPool(), eRoomVolumeLink::InitPool(), true);
    (void)s_bSetUp;
    if (size < 1 || size > 0x10000) return 0;
    static cStaticMemPool s_pool("FuzzRooms", 0x400000, 0);
    const uint8_t mode = data[0];
    const bool isRoom = (mode & 0x20) != 0;
    const bool structured = isRoom && (mode & 0x10) != 0;
    const uint32_t version = mode & 7;
    bool honest = true;
    if (structured) {
        Check(WriteStructuredRoom(data, size));
    } else {
        bool written = false;
        honest = WriteFuzzRecordFile(ScratchPath(), data, size, version, TRAILER, &written);
        Check(written);
    }
    cFile in;
    Check(in.Open(ScratchPath().c_str()));
    const mVector3 points[] = {{0, 0, 0}, {1, 2, 3}, {-40, 7, 0.5f}, {99, -99, 99}};
    if (isRoom) {
        eRoom* room = FuzzMake<eRoom>(s_pool);
        const bool ok = room->Read(in, &s_pool);
        Check(structured || !ok || (version >= 1 && version <= 4));
        for (int i = 0; ok && i < room->GetNumPortals(); ++i) room->IsPortalFlipped(i);
        for (const mVector3& p : points) {
            room->FindRoomAt(p);
            room->IsPointInFluid(p);
        }
        FuzzDestroy(s_pool, room);
    } else {
        eVolume* volume = FuzzMake<eVolume>(s_pool);
        const bool ok = volume->Read(in, &s_pool);
        Check(!ok || version == 1);
        eVolumeQuery query;
        query.Set(points[1], points[2], mode >> 6, 0xFF);
        volume->SetVolumeMask(0xFF);
        volume->ClassifyMove(&query);
        Check(query.GetNumEntered() <= 1 && query.GetNumInside() <= 1 && query.GetNumExited() <= 1);
        FuzzDestroy(s_pool, volume);
    }
    if (honest && !in.IsDamaged()) {
        cReadBlock trailer(in, 1, true);
        Check(trailer.ReadU32() == TRAILER);
        trailer.End();
    }
    in.Close(false);
    return 0;
}
