// Fuzz target: the sub-geometry configurations and controllers and the custom animation over
// hostile bytes (input layout in fuzzsubgeoms.h). The record is read into a new object of the
// class at the version the input gives, or an entity template is read with its configurations. A
// configuration then takes the geometry template of its class and goes into an entity template;
// a controller's class brings its configuration. An entity of that template runs its passes,
// reads its slots' replication groups from the input's last bytes, and runs its passes again.
// Invariants: no read outside the file, only the accepted versions read, the reader ends behind the
// block (the trailer reads back), no fade or model scale becomes NaN or infinite, and once the
// objects are gone the pools hold what they held before.
// Runs in CI: 400

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ccore/cfile.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "eengine/emodels/edynamicmodeltemplate.h"
#include "eengine/emodels/egeomcurvetemplate.h"
#include "eengine/emodels/egeomtrailtemplate.h"
#include "eengine/emodels/eparticlesystemtemplate.h"
#include "eengine/emodels/eshadowtemplate.h"
#include "eengine/erender/ematerial.h"
#include "eengine/eworld/edynamicgeom.h"
#include "fuzzgame.h"
#include "fuzzinput.h"
#include "fuzzsubgeoms.h"
#include "gcgamecore/gcentity/gcdynamicmodelconfig.h"
#include "gcgamecore/gcentity/gcdynamicmodelcontroller.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitycustomanimation.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcentity/gcgeomcurveconfig.h"
#include "gcgamecore/gcentity/gcgeomcurvecontroller.h"
#include "gcgamecore/gcentity/gcgeomtrailconfig.h"
#include "gcgamecore/gcentity/gcgeomtrailcontroller.h"
#include "gcgamecore/gcentity/gcparticlesystemconfig.h"
#include "gcgamecore/gcentity/gcparticlesystemcontroller.h"
#include "gcgamecore/gcentity/gcshadowconfig.h"
#include "gcgamecore/gcentity/gcshadowcontroller.h"
#include "gcgamecore/gcnet/gcreplication.h"

namespace {

// Passed to the record writer and read back after the record; a reader that stops short of its
// block's end or runs past it makes the comparison fail.
constexpr uint32_t TRAILER = 0x5B6E0F2u;

void Quiet(uint32_t, int, const char*) {}

// Several callers do their work inside the condition, such as cManager::Add and cFile::Open, so it
// has to be evaluated in every build; an assert would drop those calls under NDEBUG.
void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("subgeoms", "record.obj");
    return s_path;
}

// The game, and one geometry template of each piece's class, made once.
struct World {
    // The game startup runs before the game and the templates are made. A failure aborts, so no
    // input runs against a half-built world.
    World() {
        RunFuzzGameStartup(Quiet);
        game = MakeFuzzGame(pool);
        Check(game != nullptr);
        templates[FUZZ_SUBGEOM_GEOMCONFIG] = Make<eDynamicModelTemplate>(1);
        // The plain and the model configuration share one template object, so GUID number 1 is
        // used once and the other classes take 2 to 5.
        templates[FUZZ_SUBGEOM_MODELCONFIG] = templates[FUZZ_SUBGEOM_GEOMCONFIG];
        templates[FUZZ_SUBGEOM_CURVECONFIG] = Make<eGeomCurveTemplate>(2);
        templates[FUZZ_SUBGEOM_TRAILCONFIG] = Make<eGeomTrailTemplate>(3);
        templates[FUZZ_SUBGEOM_PARTICLECONFIG] = Make<eParticleSystemTemplate>(4);
        templates[FUZZ_SUBGEOM_SHADOWCONFIG] = Make<eShadowTemplate>(5);
    }
    template <class T>
    eGeomTemplate* Make(uint32_t guid) {
        T* made = static_cast<T*>(cNewObject<T>(&pool, nullptr));
        // The first GUID part, 0x5B6E, sets these lasting templates apart from the objects made
        // for each input, which use 0x5B6F. Number 1 can therefore occur in both sets without a
        // clash.
        made->SetGUID(cGUID(0x5B6E, guid));
        Check(cManager::Add(made));
        made->Initialize(&pool, false);
        return made;
    }
    // Lasting objects live in this pool and not in the per-input one, so they don't enter the
    // used-size comparison at the end of a run.
    cStaticMemPool pool{"Game", cHostBudget(0x300000), 0};
    gcGame* game = nullptr;
    // Indexed by configuration kind, so the order of those constants decides which template a
    // piece gets.
    eGeomTemplate* templates[FUZZ_SUBGEOM_CONFIG_KINDS] = {};
};

// The integer argument carries the address of the caller's int counter, which must outlive the
// walk.
bool CountVisit(cBase*, cBase*, uintptr_t count) {
    ++*reinterpret_cast<int*>(count);
    return true;
}

bool Finite(float value) { return std::isfinite(value); }

void CheckFinite(const gcSubGeomController& controller) {
    Check(Finite(controller.GetFade()) && Finite(controller.GetFadeTarget()) &&
          Finite(controller.GetFadeStep()));
    // A controller may have no geometry; then its own three fade values are all there is to check.
    if (const eDynamicGeom* geom = controller.GetGeom())
        Check(Finite(geom->GetFade()) && Finite(geom->GetScale()));
}

// Reads the record into a new object of the class, names, visits and copies it; whether it read.
template <class T>
T* ReadOne(cFile& file, cMemPool& pool, cBase* owner, bool& ok) {
    // The object is returned even when Read fails, with whatever was read by then, and the caller
    // must free it or hand it on. Naming, visiting and copying run in both cases, so they have to
    // cope with a partly read object.
    T* object = static_cast<T*>(cNewObject<T>(&pool, owner));
    Check(object != nullptr);
    ok = object->Read(file, &pool);
    char text[128];
    object->GetName(text, sizeof(text));
    int visited = 0;
    object->ForEach(0, nullptr, &CountVisit, reinterpret_cast<uintptr_t>(&visited), 0);
    Check(visited >= 1);
    // The copy is deleted while the original lives on. Should the copy's destructor free something
    // the two share, the original's later use or deletion runs into it.
    T* copy = static_cast<T*>(cNewObject<T>(&pool, nullptr));
    copy->CopyFrom(object);
    delete copy;
    return object;
}

template <class Config>
gcEntityGeomConfig* ReadConfig(cFile& file, cMemPool& pool, cBase* owner, uint32_t version,
                               uint32_t accepted) {
    bool ok = false;
    Config* config = ReadOne<Config>(file, pool, owner, ok);
    // The rule goes one way: a successful read requires the accepted version, but a refusal is
    // fine at any version. With 4 accepted, a version 3 record that reads aborts, while a version
    // 4 record that is refused passes.
    Check(!ok || version == accepted);
    return config;
}

// The configuration of a member controller's class, with its defaults.
gcEntityGeomConfig* ConfigOf(int kind, cMemPool& pool, cBase* owner) {
    // The default stands for the shadow kind. The plain geometry kind would also land there, so
    // callers must pass a kind from the model configuration onwards.
    switch (kind) {
        case FUZZ_SUBGEOM_MODELCONFIG:
            return static_cast<gcEntityGeomConfig*>(cNewObject<gcDynamicModelConfig>(&pool, owner));
        case FUZZ_SUBGEOM_CURVECONFIG:
            return static_cast<gcEntityGeomConfig*>(cNewObject<gcGeomCurveConfig>(&pool, owner));
        case FUZZ_SUBGEOM_TRAILCONFIG:
            return static_cast<gcEntityGeomConfig*>(cNewObject<gcGeomTrailConfig>(&pool, owner));
        case FUZZ_SUBGEOM_PARTICLECONFIG:
            return static_cast<gcEntityGeomConfig*>(cNewObject<gcParticleSystemConfig>(&pool, owner));
        default:
            return static_cast<gcEntityGeomConfig*>(cNewObject<gcShadowConfig>(&pool, owner));
    }
}

// The world's geometry template for the configuration's class.
int TemplateKind(const gcEntityGeomConfig& config) {
    // The class is tested at run time because an entity template's record decides which
    // configurations it holds. Whatever matches none of the four, plain configurations included,
    // gets the dynamic model template.
    if (DynamicCast<gcGeomCurveConfig>(&config)) return FUZZ_SUBGEOM_CURVECONFIG;
    if (DynamicCast<gcGeomTrailConfig>(&config)) return FUZZ_SUBGEOM_TRAILCONFIG;
    if (DynamicCast<gcParticleSystemConfig>(&config)) return FUZZ_SUBGEOM_PARTICLECONFIG;
    if (DynamicCast<gcShadowConfig>(&config)) return FUZZ_SUBGEOM_SHADOWCONFIG;
    return FUZZ_SUBGEOM_MODELCONFIG;
}

// Every piece starts at once, on its class's geometry template.
void PreparePieces(gcEntityTemplate& entityTemplate, eGeomTemplate* const* templates) {
    for (int i = 0; i < entityTemplate.m_GeomConfigs.GetSize(); ++i)
        if (gcEntityGeomConfig* config = entityTemplate.m_GeomConfigs[i]) {
            // This replaces whatever template handle and delay the record gave, so each piece has
            // a geometry to run on. Null entries stay null.
            config->m_hTemplate = cHandleT<eGeomTemplate>(templates[TemplateKind(*config)]);
            config->m_tStartDelay = cTime(0);
        }
}

template <class Controller>
void ReadController(cFile& file, cMemPool& pool, uint32_t version) {
    bool ok = false;
    // The controller read from the file is freed at once. The one that later runs in the entity
    // comes from a default configuration, not from this record.
    delete ReadOne<Controller>(file, pool, nullptr, ok);
    Check(!ok || version == 1);
}

// The entity of the template: passes, the slots' groups from the bytes, passes again.
void RunEntity(cMemPool& pool, gcEntityTemplate& entityTemplate, int passes, const uint8_t* bytes,
               size_t size) {
    auto* entity = static_cast<gcEntity*>(cNewObject<gcEntity>(&pool, nullptr));
    entity->SetGUID(cGUID(0x5B6F, 2));
    Check(cManager::Add(entity));
    // The template is set before Initialize, and its configurations must be complete by now,
    // because the slots are looked up by their index in that list.
    entity->SetTemplate(&entityTemplate);
    entity->Initialize(&pool, false);
    entity->AddToWorld(nullptr);
    entity->Activate(true);
    for (int i = 0; i < passes; ++i) gcEntity::UpdateAll(cTime(10));
    // One stream serves all slots: each controller reads on from where the one before it stopped,
    // and an empty slot takes nothing. Changing the slot order changes what an existing input
    // means.
    cBitStreamReader reader(bytes, static_cast<int>(size));
    gcReplication read(gcReplication::RVOP_MEMCARD_READ);
    read.SetInStream(&reader);
    const int slots = entityTemplate.m_GeomConfigs.GetSize();
    for (int i = 0; i < slots; ++i)
        if (gcSubGeomController* controller = entity->GetSubGeom(i)) {
            // Checking on both sides of Replicate tells a bad value made by the update passes from
            // one taken out of the stream.
            CheckFinite(*controller);
            controller->Replicate(read);
            CheckFinite(*controller);
        }
    // These passes run on the replicated values; the check after them catches a finite value that
    // an update turns into NaN or infinity.
    for (int i = 0; i < passes; ++i) gcEntity::UpdateAll(cTime(10));
    for (int i = 0; i < slots; ++i)
        if (const gcSubGeomController* controller = entity->GetSubGeom(i)) CheckFinite(*controller);
    // The active list is compacted after Destroy and while the entity still exists. The caller
    // then requires an active count of zero.
    entity->Destroy(cTime());
    gcEntity::CompactActiveList();
    delete entity;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Held by pointer and never deleted, so its pool and templates last until the process ends.
    static World* s_pWorld = new World();
    static cStaticMemPool s_pool("FuzzSubGeoms", cHostBudget(0x100000), 0);
    // The lower bound also keeps the subtractions below from wrapping around, as sizes are
    // unsigned.
    if (size < FUZZ_SUBGEOM_HEAD || size > 0x10000) return 0;
    const int kind = (data[0] & 0xF) % FUZZ_SUBGEOM_NUM_KINDS;
    // Bits 4 and 5 give one to four passes: a first byte of 0x70 gives 7 % 4 + 1 = 4. The top two
    // bits have no effect.
    const int passes = 1 + (data[0] >> 4) % 4;
    // The second byte asks for a tail length, cut to what is there. With 40 bytes behind the head,
    // 10 leaves a 30-byte record, while 200 takes all 40 and leaves the record empty.
    const size_t tail = data[1] < size - FUZZ_SUBGEOM_HEAD ? data[1] : size - FUZZ_SUBGEOM_HEAD;
    const uint8_t* record = data + FUZZ_SUBGEOM_HEAD;
    const size_t recordSize = size - FUZZ_SUBGEOM_HEAD - tail;
    // The version is the upper half of the record's first byte, so 0x4A gives 4. That byte also
    // stays in the record as data, and an empty record gives version 0.
    const uint32_t version = recordSize > 0 ? record[0] >> 4 : 0;
    // Taken before the entity template is made, so the template and everything it comes to own
    // must be gone again at the end.
    const uint32_t used = s_pool.GetAllocator()->GetUsedSize();
    auto* entityTemplate = static_cast<gcEntityTemplate*>(cNewObject<gcEntityTemplate>(&s_pool, nullptr));
    entityTemplate->SetGUID(cGUID(0x5B6F, 1));
    Check(cManager::Add(entityTemplate));
    if (kind == FUZZ_SUBGEOM_ENTITYTEMPLATE) {
        if (WriteFuzzObjectFile(ScratchPath(), record, recordSize)) {
            cFile in;
            Check(in.Open(ScratchPath().c_str()));
            // The result is ignored on purpose: a template whose read failed partway still runs
            // with the configurations it got.
            entityTemplate->Read(in, &s_pool);
            in.Close(false);
            PreparePieces(*entityTemplate, s_pWorld->templates);
            RunEntity(s_pool, *entityTemplate, passes, data + size - tail, tail);
        }
    } else {
        bool written = false;
        // The return value decides just whether the trailer is checked below; a file that was not
        // written aborts in any case.
        const bool honest =
            WriteFuzzRecordFile(ScratchPath(), record, recordSize, version, TRAILER, &written);
        Check(written);
        cFile in;
        Check(in.Open(ScratchPath().c_str()));
        gcEntityGeomConfig* config = nullptr;
        int configKind = kind;
        switch (kind) {
            case FUZZ_SUBGEOM_GEOMCONFIG:
                // The last argument is the one version each class may accept: 2 here, 4 for the
                // curve and 1 for the others. It has to change together with that class's reader.
                config = ReadConfig<gcEntityGeomConfig>(in, s_pool, entityTemplate, version, 2);
                break;
            case FUZZ_SUBGEOM_MODELCONFIG:
                config = ReadConfig<gcDynamicModelConfig>(in, s_pool, entityTemplate, version, 1);
                break;
            case FUZZ_SUBGEOM_CURVECONFIG:
                config = ReadConfig<gcGeomCurveConfig>(in, s_pool, entityTemplate, version, 4);
                break;
            case FUZZ_SUBGEOM_TRAILCONFIG:
                config = ReadConfig<gcGeomTrailConfig>(in, s_pool, entityTemplate, version, 1);
                break;
            case FUZZ_SUBGEOM_PARTICLECONFIG:
                config = ReadConfig<gcParticleSystemConfig>(in, s_pool, entityTemplate, version, 1);
                break;
            case FUZZ_SUBGEOM_SHADOWCONFIG:
                config = ReadConfig<gcShadowConfig>(in, s_pool, entityTemplate, version, 1);
                break;
            case FUZZ_SUBGEOM_MODELCONTROLLER:
                ReadController<gcDynamicModelController>(in, s_pool, version);
                break;
            case FUZZ_SUBGEOM_CURVECONTROLLER:
                ReadController<gcGeomCurveController>(in, s_pool, version);
                break;
            case FUZZ_SUBGEOM_TRAILCONTROLLER:
                ReadController<gcGeomTrailController>(in, s_pool, version);
                break;
            case FUZZ_SUBGEOM_PARTICLECONTROLLER:
                ReadController<gcParticleSystemController>(in, s_pool, version);
                break;
            case FUZZ_SUBGEOM_SHADOWCONTROLLER:
                ReadController<gcShadowController>(in, s_pool, version);
                break;
            default: {
                bool ok = false;
                gcEntityCustomAnimation* custom = ReadOne<gcEntityCustomAnimation>(in, s_pool, nullptr, ok);
                Check(!ok || version == 1);
                // Runs even after a failed read, so initialization must cope with default or
                // partly read values.
                custom->Initialize(&s_pool, true);
                delete custom;
                break;
            }
        }
        // The trailer is read before the file is closed, and skipped for a damaged file, where the
        // read position proves nothing.
        if (honest && !in.IsDamaged()) {
            cReadBlock trailer(in, 1, true);
            Check(trailer.ReadU32() == TRAILER);
            trailer.End();
        }
        in.Close(false);
        if (kind >= FUZZ_SUBGEOM_MODELCONTROLLER && kind <= FUZZ_SUBGEOM_SHADOWCONTROLLER) {
            // This needs the controller kinds to follow the same order as the configuration kinds
            // from the model onwards: the curve controller, one past the model controller, must
            // land on the curve configuration.
            configKind = kind - FUZZ_SUBGEOM_MODELCONTROLLER + FUZZ_SUBGEOM_MODELCONFIG;
            config = ConfigOf(configKind, s_pool, entityTemplate);
        }
        // Null for the custom animation, which belongs to no slot and so runs no entity.
        if (config) {
            config->m_hTemplate = cHandleT<eGeomTemplate>(s_pWorld->templates[configKind]);
            config->m_tStartDelay = cTime(0);
            // Nothing here deletes the configuration afterwards; the entity template has to free
            // it, or the used-size check fails.
            entityTemplate->m_GeomConfigs.Add(config);
            RunEntity(s_pool, *entityTemplate, passes, data + size - tail, tail);
        }
    }
    // The entity that pointed at this template was already deleted in RunEntity; the reverse order
    // would leave it with a dangling template.
    delete entityTemplate;
    Check(gcEntity::GetActiveCount() == 0 && !gcEntity::GetFirstInWorld());
    Check(s_pool.GetAllocator()->GetUsedSize() == used);
    return 0;
}
