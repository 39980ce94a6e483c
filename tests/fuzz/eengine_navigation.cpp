// Fuzz target: navigation records and bit forms from hostile bytes. The first byte chooses a nav
// mesh, path or point record (read behind a valid object-file header), a position or cursor on a
// bit stream, or a mesh record whose counts and indices are made valid and whose geometry,
// neighbours, flags and routing table come from the input. A mesh that reads is then queried all over, so
// that any index its checks let through would be read past its arrays; a path is queried at parameters from
// the input. Invariants: no read outside the buffers, every object made is freed.
// Runs in CI: 1000

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ccore/cbitstream.h"
#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/cfixedstring.h"
#include "ccore/clog.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "eengine/eworld/enavmesh.h"
#include "eengine/eworld/enavposition.h"
#include "eengine/eworld/epath.h"
#include "eengine/eworld/epathfollower.h"
#include "eengine/eworld/epoint.h"
#include "fuzzinput.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("navigation");
    return s_path;
}

bool ReadRecord(cBase& object, cMemPool* pool, const uint8_t* data, size_t size) {
    if (!WriteFuzzObjectFile(ScratchPath(), data, size)) return false;
    cFile file;
    if (!file.Open(ScratchPath().c_str())) std::abort();
    const bool ok = object.Read(file, pool);
    file.Close(false);
    return ok;
}

// Every query over every triangle, edge and pair of the mesh.
void QueryMesh(eNavMesh& mesh) {
    const int n = mesh.GetNumNavTris();
    for (int t = 0; t < n; ++t) {
        mVector3 centre, mid, normal;
        mesh.GetTriangleCentre(t, centre);
        mesh.ContainsPoint(centre, t);
        for (int e = 1; e <= 3; ++e) {
            mesh.GetEdgeMidpoint(t, e, mid);
            mesh.GetEdgeOutwardNormal(t, e, normal);
            int corners[2];
            mesh.GetEdgeCornerVerts(t, e, corners);
            mesh.FindPortal(t, e);
        }
        for (int d = 0; d < n; ++d) mesh.GetNextEdge(t, d);
        float height = 0;
        uint8_t below = 0;
        mVector3 above = centre;
        above.z += 1.0f;
        mesh.FindTriangleBelow(above, &height, &below, false);
        eNavPosition pos;
        pos.Set(above, 255, &mesh);
        bool inside = false;
        if (mesh.LocatePosition(pos, true, &inside) && pos.m_nTri < n) {
            mVector3 far = centre;
            far.x += 7.0f;
            far.y -= 3.0f;
            mesh.ClampLocalMovement(pos, far, true);
            eNavPosition to;
            to.Set(centre, static_cast<uint8_t>((t * 7) % n), &mesh);
            mVector3 dir;
            mesh.GetPathDirection(dir, pos, to, 8, 0.3f);
        }
    }
    cFixedString text;
    for (int i = 0; i < mesh.GetNumPortals(); ++i) mesh.DescribePortal(i, text);
}

void QueryPath(const ePath& path, const uint8_t* data, size_t size) {
    float params[4] = {0, 1, 2, 3};
    std::memcpy(params, data, size < sizeof(params) ? size : sizeof(params));
    mVector3 p;
    for (float t : params) {
        path.GetDistanceAt(t);
        path.GetPositionAt(t, p);
        path.GetRollAt(t);
        path.GetParamAtDistance(t, t, t > 1.0f);
        path.FindParamInRange(t, params[0], 1.0f, p);
    }
    path.GetClosestParam(p);
    path.GetClosestParam2D(p);
}

// A record whose counts and indices are valid by construction and whose geometry, neighbours,
// flags, routing table and portals come from the input: the queries must cope with any of them.
bool WriteMadeRecord(const eNavMesh& named, const uint8_t* data, size_t size) {
    size_t at = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    const int nVerts = 3 + next() % 30, nTris = 1 + next() % 40;
    cFile file;
    if (!file.Create(ScratchPath().c_str())) return false;
    {
        cWriteBlock block(file, eNavMesh::VERSION);
        named.cObject::Write(file);
        block.WriteU32(static_cast<uint32_t>(nTris));
        for (int t = 0; t < nTris; ++t) {
            for (int k = 0; k < 3; ++k) block.WriteU8(static_cast<uint8_t>(next() % nVerts));
            for (int k = 0; k < 3; ++k) {
                const uint8_t n = next();
                block.WriteU8(n % 4 == 0 ? 255 : static_cast<uint8_t>(n % nTris));
            }
            block.WriteU8(next());
            block.WriteU8(255);
        }
        block.WriteU32(static_cast<uint32_t>(nVerts));
        for (int i = 0; i < 3 * nVerts; ++i) block.WriteS16(static_cast<int16_t>((next() % 64) * 32 - 1024));
        const int tableBytes = (2 * nTris * nTris + 7) / 8;
        block.WriteU32(static_cast<uint32_t>(tableBytes));
        for (int i = 0; i < tableBytes; ++i) block.WriteU8(next());
        const float bounds[9] = {-8, -8, -8, 8, 8, 8, 0, 0, 0};
        for (float f : bounds) block.WriteFloat(f);
        block.WriteU32(1);
        block.WriteU32(0xFFFFFFFFu);  // a portal without a target
        block.WriteU8(next() % 4);
        block.WriteU8(static_cast<uint8_t>(next() % nTris));
        block.WriteU8(next());
        block.End();
    }
    file.Close();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady =
        (cLogSetOutput(Quiet), cCoreRegisterTypes(), ePath::Type(), ePoint::Type(), eNavMesh::Type(), true);
    static cStaticMemPool s_pool("FuzzNavigation", 0x100000, 0);
    (void)s_bReady;
    if (size < 1) return 0;
    const uint32_t used = s_pool.GetAllocator()->GetUsedSize();
    const uint8_t* body = data + 1;
    const size_t bodySize = size - 1;
    switch (data[0] % 6) {
        case 0: {
            auto* mesh = static_cast<eNavMesh*>(eNavMesh::Type()->New(&s_pool, nullptr));
            if (!mesh) std::abort();
            if (ReadRecord(*mesh, &s_pool, body, bodySize)) QueryMesh(*mesh);
            delete mesh;
            break;
        }
        case 1: {
            auto* path = static_cast<ePath*>(ePath::Type()->New(&s_pool, nullptr));
            if (!path) std::abort();
            ReadRecord(*path, &s_pool, body, bodySize);
            QueryPath(*path, body, bodySize);
            delete path;
            break;
        }
        case 2: {
            auto* point = static_cast<ePoint*>(ePoint::Type()->New(&s_pool, nullptr));
            if (!point) std::abort();
            ReadRecord(*point, &s_pool, body, bodySize);
            delete point;
            break;
        }
        case 3: {
            eNavPosition pos;
            cBitStreamReader stream(body, static_cast<int>(bodySize));
            pos.ReadBits(stream);
            if (pos.IsValid()) std::abort();  // no mesh is registered here
            break;
        }
        case 5: {
            auto* mesh = static_cast<eNavMesh*>(eNavMesh::Type()->New(&s_pool, nullptr));
            if (!mesh) std::abort();
            if (WriteMadeRecord(*mesh, body, bodySize)) {
                cFile file;
                if (!file.Open(ScratchPath().c_str())) std::abort();
                const bool ok = mesh->Read(file, &s_pool);
                file.Close(false);
                if (!ok) std::abort();  // valid by construction
                QueryMesh(*mesh);
            }
            delete mesh;
            break;
        }
        default: {
            ePathFollower cursor;
            cBitStreamReader stream(body, static_cast<int>(bodySize));
            cursor.ReadBits(stream);
            break;
        }
    }
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}
