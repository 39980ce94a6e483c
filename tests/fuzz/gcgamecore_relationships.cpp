// Fuzz target: the entity and entity-template relationship records, their selectors' records
// included. The first byte chooses the class (bit 0) and whether the running script's initiator
// is the world's entity (bit 1); the rest is the record, behind a valid object-file header. What
// was read is resolved for a few classes with and without reports, set to the entity and to
// nothing, described into a small buffer and copied, inside that script.
// Invariants: no read outside the file, texts stay within their buffers, the template keeps its
// defaults, and every object made is freed.
// Runs in CI: 2000

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cstaticmempool.h"
#include "fuzzinput.h"
#include "fuzzrelationships.h"
#include "gcgamecore/gcentity/gcentityrelationship.h"
#include "gcgamecore/gcentity/gcentitytemplaterelationship.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

namespace {

constexpr size_t HEAD = 1;

void Quiet(uint32_t, int, const char*) {}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("relationships");
    return s_path;
}

bool Ready() {
    cLogSetOutput(Quiet);
    cCoreRegisterTypes();
    if (!gcEntityRelationship::Type() || !gcEntityTemplateRelationship::Type()) std::abort();
    return true;
}

void Exercise(gcObjectRelationship& link, const cFuzzRelationshipWorld& world, cMemPool* pool) {
    for (cType* type :
         {static_cast<cType*>(nullptr), gcEntity::Type(), gcEntityTemplate::Type(), gcEnumeration::Type()}) {
        link.Resolve(false, type);
        link.Resolve(true, type);
    }
    link.SetObject(world.entity);
    link.SetObject(nullptr);
    if (world.entityTemplate->GetRelationshipDefault(0, 2) != world.names) std::abort();
    char small[12];
    std::memset(small, 0x7F, sizeof(small));
    cTextWriter text(small, sizeof(small));
    link.Describe(text);
    if (std::strlen(small) >= sizeof(small)) std::abort();
    cBase* copy = link.GetType()->New(pool, nullptr);
    copy->CopyFrom(&link);
    delete copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = Ready();
    static cStaticMemPool s_worldPool("FuzzRelationshipWorld", 0x40000, 0);
    static cFuzzRelationshipWorld s_world(&s_worldPool);
    static cStaticMemPool s_pool("FuzzRelationships", 0x100000, 0);
    (void)s_bReady;
    if (size < HEAD) return 0;
    if (!WriteFuzzObjectFile(ScratchPath(), data + HEAD, size - HEAD)) return 0;
    const uint32_t used = s_pool.GetAllocator()->GetUsedSize();
    gcEventParams params((data[0] & 2) ? s_world.entity : nullptr);
    gcScriptFrame frame;
    {
        const gcScriptContext context(&params, &frame, nullptr);
        cType* type = (data[0] & 1) ? gcEntityTemplateRelationship::Type() : gcEntityRelationship::Type();
        auto* link = static_cast<gcObjectRelationship*>(type->New(&s_pool, nullptr));
        cFile file;
        if (!file.Open(ScratchPath().c_str())) std::abort();
        link->Read(file, &s_pool);
        file.Close(false);
        Exercise(*link, s_world, &s_pool);
        delete link;
    }
    // What a run set on the entity goes, so that every input starts from the same world.
    for (int i = 0; i < s_world.names->GetNumEntries(); ++i)
        s_world.entity->SetRelationshipObject(s_world.Entry(i), nullptr);
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}
