// Fuzz target: the surface, surface property table, surface set and skin records over hostile
// bytes, then the table's lookups. The input's first byte chooses the class (bits 0-1), whether the
// block's end offset is honest (bit 3, else the next four bytes are the stored end) and the block's
// version (bits 4-7); the rest is the block's content, and a trailer block follows it. Invariants:
// no read outside the file or the arrays, the reader ends behind the block (the trailer reads
// back), only the accepted versions read, and every pair a lookup finds lies inside its row.
// Runs in CI: 1000

#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cnewobject.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "eengine/emodels/eskin.h"
#include "eengine/ephysics/esurface.h"
#include "eengine/ephysics/esurfacepropertytable.h"
#include "eengine/ephysics/esurfaceset.h"
#include "fuzzinput.h"

namespace {

constexpr uint32_t TRAILER = 0x5C4FACE5;

void Quiet(uint32_t, int, const char*) {}

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("surfaces", "surface.obj");
    return s_path;
}

class FuzzSurface : public eSurface {
public:
    using eSurface::eSurface;
    void CopyFrom(const cBase* source) override { eSurface::CopyFrom(source); }
};

// Every lookup of the table stays inside its arrays.
void ProbeTable(const eSurfacePropertyTable& table) {
    const int n = table.GetNumProperties();
    const int probe = n < 64 ? n + 1 : 64;
    for (int a = -1; a <= probe; ++a) {
        for (int b = -1; b <= probe; ++b) {
            const eSurfacePairRecord* pair = table.GetPair(a, b);
            if (!pair) continue;
            const int lo = a < b ? a : b;
            const eSurfacePropertyTable::PairRow& row = table.m_pairs[lo];
            Check(pair >= row.GetData() && pair < row.GetData() + row.GetSize());
        }
        if (const eSurfaceProperty* property = table.GetPropertyAt(a)) {
            for (int offset : {-70000, -1, 0, 1, 70000}) {
                table.IsValid(property->m_id, offset);
                table.GetProperty(property->m_id, offset);
                table.GetReference(property->m_id, offset);
            }
        }
    }
}

// Reads the record into a new object of the kind; whether it read.
template <class T>
bool ReadOne(cFile& file, cMemPool& pool) {
    T* object = static_cast<T*>(cNewObject<T>(&pool, nullptr));
    Check(object != nullptr);
    const bool ok = object->Read(file, &pool);
    if constexpr (std::is_same_v<T, eSurfacePropertyTable>) ProbeTable(*object);
    if constexpr (std::is_same_v<T, eSurfaceSet>)
        for (int i = -1; i <= object->GetNumSurfaces(); ++i) object->GetSurface(i);
    delete object;
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bSetUp =
        (cLogSetOutput(Quiet), cCoreRegisterTypes(), eSurface::Type(), eSurfaceProperty::Type(),
         eSurfacePropertyTable::Type(), eSurfaceSet::Type(), eSkin::Type(), true);
    (void)s_bSetUp;
    if (size < 1 || size > 0x10000) return 0;
    const uint32_t kind = data[0] & 3;
    const uint32_t version = data[0] >> 4;
    bool written = false;
    const bool honest = WriteFuzzRecordFile(ScratchPath(), data, size, version, TRAILER, &written);
    Check(written);

    static cStaticMemPool s_pool("FuzzSurfaces", 0x100000, 0);
    cFile in;
    Check(in.Open(ScratchPath().c_str()));
    bool ok = false;
    switch (kind) {
        case 0:
            ok = ReadOne<FuzzSurface>(in, s_pool);
            Check(!ok || (version >= 6 && version <= 14));
            break;
        case 1:
            ok = ReadOne<eSurfacePropertyTable>(in, s_pool);
            Check(!ok || (version >= 1 && version <= 2));
            break;
        case 2:
            ok = ReadOne<eSurfaceSet>(in, s_pool);
            Check(!ok || version == 1);
            break;
        default:
            ok = ReadOne<eSkin>(in, s_pool);
            Check(!ok || version == 1);
            break;
    }
    if (honest && !in.IsDamaged()) {
        cReadBlock trailer(in, 1, true);
        Check(trailer.ReadU32() == TRAILER);
        trailer.End();
    }
    in.Close(false);
    return 0;
}
