// Fuzz target: navigation records and bit forms from hostile bytes. The first byte chooses a nav
// mesh, path or point record (read behind a valid object-file header) or a position or cursor on
// a bit stream. A mesh that reads is then queried all over, so that any index its checks let
// through would be read past its arrays; a path is queried at parameters from the input.
// Invariants: no read outside the buffers, every object made is freed.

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
#include "eengine/enavmesh.h"
#include "eengine/enavposition.h"
#include "eengine/epath.h"
#include "eengine/epathcursor.h"
#include "eengine/epoint.h"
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
    switch (data[0] % 5) {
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
        default: {
            ePathCursor cursor;
            cBitStreamReader stream(body, static_cast<int>(bodySize));
            cursor.ReadBits(stream);
            break;
        }
    }
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}
