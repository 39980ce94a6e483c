// Fuzz target: BSP tree, fluid volume and portal records, then their queries. The input's first
// byte is the mode: bits 5-6 the reader (0 the tree, 1 the fluid volume, 2 the fluid volume's block
// in room records, 3 the portal). Without bit 4 the rest is a raw record block (bit 3: a stored end
// from the next four bytes; bits 0-2: the block's version), with a trailer behind it. With bit 4 a
// well-formed tree record is written whose nodes and planes come from the input, so that the
// checks at read meet hostile trees (indices out of range, cycles, shared subtrees) and the
// queries run over what passes. Invariants: no read outside the file or the arrays, no endless
// walk, the reader ends behind its block, only the readable versions read, and a tree that fails
// its read is left empty.
// Runs in CI: 2000
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cnewobject.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cwriteblock.h"
#include "eengine/ephysics/eboxshape.h"
#include "eengine/ephysics/eworldshapequery.h"
#include "eengine/eworld/ebsptree.h"
#include "eengine/eworld/efluidvolume.h"
#include "eengine/eworld/eportal.h"
#include "fuzzinput.h"
#include "mmath/mbox.h"
#include "mmath/mfrustum.h"
#include "mmath/mmatrix4.h"
#include "mmath/mplane.h"
#include "mmath/msphere.h"
#include "mmath/mvector3.h"

namespace {

constexpr uint32_t TRAILER = 0x7EA1B5B0;

enum { READ_TREE, READ_FLUID, READ_FLUID_ROOM, READ_PORTAL };

void Quiet(uint32_t, int, const char*) {}

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("bsp", "bsp.obj");
    return s_path;
}

uint8_t Byte(const uint8_t* data, size_t size, size_t& at) { return at < size ? data[at++] : 0; }

// A tree record from the input: counts, then per node three bytes (plane and children mostly in
// range), then per plane a normal and d from small signed bytes.
bool WriteStructured(const uint8_t* data, size_t size) {
    cFile file;
    if (!file.Create(ScratchPath().c_str())) return false;
    size_t at = 1;
    const uint32_t nodes = Byte(data, size, at) % 40, planes = Byte(data, size, at) % 24;
    {
        cWriteBlock block(file, eBspTree::VERSION);
        block.WriteU32(nodes);
        for (uint32_t i = 0; i < nodes; ++i) {
            const uint8_t plane = Byte(data, size, at), left = Byte(data, size, at),
                          right = Byte(data, size, at);
            block.WriteU8(plane & 0x80 ? plane : plane % (planes + 1));
            for (uint8_t child : {left, right}) block.WriteU8(child >= 0xF0 ? child : child % (nodes + 2));
        }
        block.WriteU32(planes);
        for (uint32_t i = 0; i < planes; ++i) {
            const auto s = [&] { return static_cast<float>(static_cast<int8_t>(Byte(data, size, at))); };
            const float x = s(), y = s(), z = s();
            block << mPlane(mVector3(x, y, z), s());
        }
        cWriteBlock platform(file, eBspTree::PLATFORM_VERSION);
        platform.End();
        block.End();
    }
    cWriteBlock trailer(file, 1);
    trailer.WriteU32(TRAILER);
    trailer.End();
    file.Close();
    return true;
}

void QueryTree(const eBspTree& tree, const eBoxShape& box) {
    for (int i = 0; i < 8; ++i) {
        const float t = static_cast<float>(i) * 9.0f - 30.0f;
        mMatrix4 at = mMatrix4::Identity();
        at.m_pos.Set(t, -t * 0.5f, t * 0.25f);
        tree.IsPointInside(at.m_pos);
        const int shape = eWorldShapeQuery::ClassifyShape(tree, box, at);
        Check(shape >= eBspTree::SHAPE_INSIDE && shape <= eBspTree::SHAPE_OUTSIDE);
        mPlane surface;
        eWorldShapeQuery::FindFluidSurface(tree, mMatrix4::Identity(), box, at, &surface);
    }
}

void QueryPortal(const ePortal& portal, const eBoxShape& box) {
    mFrustum view;
    view.SetPerspective(90.0f, 60.0f, 0.1f, 1000.0f);
    mFrustum narrowed;
    for (bool flipped : {false, true}) {
        portal.IsInFront(mVector3(0, 0, 0), flipped);
        portal.ClipFrustum(mVector3(0, 0, 0), view, flipped, narrowed);
    }
    portal.TouchesSphere(mSphere(mVector3(1, 2, 3), 4.0f));
    portal.OverlapsBox(mBox(mVector3(-10, -10, -10), mVector3(10, 10, 10)));
    eWorldShapeQuery::OverlapsShape(portal, box, mMatrix4::Identity(), 0.5f, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bSetUp = (cLogSetOutput(Quiet), cCoreRegisterTypes(), eBspTree::Type(),
                            eFluidVolume::Type(), ePortal::Type(), eBoxShape::Type(), true);
    (void)s_bSetUp;
    if (size < 1 || size > 0x10000) return 0;
    static cStaticMemPool s_pool("FuzzBsp", 0x400000, 0);
    const uint8_t mode = data[0];
    const bool structured = (mode & 0x10) != 0;
    const int reader = structured ? READ_TREE : (mode >> 5) & 3;
    const uint32_t version = mode & 7;
    bool honest = true;
    if (structured) {
        Check(WriteStructured(data, size));
    } else {
        bool written = false;
        honest = WriteFuzzRecordFile(ScratchPath(), data, size, version, TRAILER, &written);
        Check(written);
    }
    eBoxShape* box = static_cast<eBoxShape*>(cNewObject<eBoxShape>(&s_pool, nullptr));
    box->SetHalfExtents(mVector3(1.0f, 2.0f, 0.5f));
    cFile in;
    Check(in.Open(ScratchPath().c_str()));
    if (reader == READ_TREE) {
        eBspTree* tree = static_cast<eBspTree*>(cNewObject<eBspTree>(&s_pool, nullptr));
        const bool ok = tree->Read(in, &s_pool);
        Check(structured || !ok || version == eBspTree::VERSION);
        Check(ok || (tree->GetNodes().GetSize() == 0 && tree->GetPlanes().GetSize() == 0));
        QueryTree(*tree, *box);
        delete tree;
    } else if (reader == READ_PORTAL) {
        ePortal* portal = static_cast<ePortal*>(cNewObject<ePortal>(&s_pool, nullptr));
        const bool ok = portal->Read(in, &s_pool);
        Check(!ok || version == ePortal::VERSION);
        QueryPortal(*portal, *box);
        delete portal;
    } else {
        eFluidVolume* volume = static_cast<eFluidVolume*>(cNewObject<eFluidVolume>(&s_pool, nullptr));
        const bool ok = reader == READ_FLUID ? volume->Read(in, &s_pool) : volume->ReadFromRoom(in);
        Check(!ok || reader == READ_FLUID_ROOM || version == eFluidVolume::VERSION);
        if (volume->GetTree()) QueryTree(*volume->GetTree(), *box);
        volume->IsPointInside(mVector3(1, 2, 3));
        delete volume;
    }
    if (honest && !in.IsDamaged()) {
        cReadBlock trailer(in, 1, true);
        Check(trailer.ReadU32() == TRAILER);
        trailer.End();
    }
    in.Close(false);
    delete box;
    return 0;
}
