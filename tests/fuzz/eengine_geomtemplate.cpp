// Fuzz target: the dynamic geom template record over hostile bytes. The input's first byte chooses
// the block's version (0 to 7) and whether its end offset is honest (else the next four bytes are
// the stored end); the rest is the block's content, and a trailer block follows it. Invariants: no
// read outside the file, the reader ends behind the block (the trailer reads back), and only
// versions 2 to 5 read.
// Runs in CI: 2000

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "eengine/eworld/egeom.h"
#include "eengine/eworld/egeomtemplate.h"
#include "fuzzinput.h"

namespace {

constexpr uint32_t TRAILER = 0x7EA11E57;

void Quiet(uint32_t, int, const char*) {}

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("geomtemplate", "template.gt");
    return s_path;
}

class FuzzTemplate : public eDynamicGeomTemplate {
public:
    cType* GetInstanceType() const override { return eGeom::Type(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bSetUp = (cLogSetOutput(Quiet), cCoreRegisterTypes(), eDynamicGeomTemplate::Type(), true);
    (void)s_bSetUp;
    if (size < 1 || size > 0x10000) return 0;
    const uint32_t version = data[0] & 7;
    bool written = false;
    const bool honest = WriteFuzzRecordFile(ScratchPath(), data, size, version, TRAILER, &written);
    Check(written);

    static cStaticMemPool s_pool("FuzzGeomTemplate", 0x1000, 0);
    FuzzTemplate geomTemplate;
    cFile in;
    Check(in.Open(ScratchPath().c_str()));
    const bool ok = geomTemplate.Read(in, &s_pool);
    Check(!ok || (version >= 2 && version <= 5));
    if (honest && !in.IsDamaged()) {
        cReadBlock trailer(in, 1, true);
        Check(trailer.ReadU32() == TRAILER);
        trailer.End();
    }
    in.Close(false);
    return 0;
}
