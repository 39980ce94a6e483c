// The seeds of the entities' target: a world (fuzzentities.h) of two templates, one with sound and
// rumble configurations, a variable set, time-since counters, a relationship slot with a default,
// kept defaults and a search category, the other bare and local-only, and three entities, one
// of which names another in its relationship slot. Each seed is the target's four bytes (what is
// done, the fade and its step), then the file of the world as the target reads it.

#include <string>

#include "ccore/cfile.h"
#include "fuzz/fuzzentities.h"
#include "fuzzseeds.h"
#include "gcgamecore/gcentity/gcentityrumbleconfig.h"
#include "gcgamecore/gcentity/gcentitysoundconfig.h"
#include "gcgamecore/gcscript/gcfloatset.h"

#if !defined(KG_FINAL)
namespace {

gcEntityTemplate* MakeTemplate(cFuzzEntityWorld& world, uint32_t guid, const char* name) {
    auto* entityTemplate = static_cast<gcEntityTemplate*>(world.templates->CreateObject(
        gcEntityTemplate::Type(), cGUID(0xF0E7, guid), world.pool, false, true));
    entityTemplate->SetName(name);
    entityTemplate->m_nSpawnBlockSize = 0x1000;
    return entityTemplate;
}

void FillTemplate(cFuzzEntityWorld& world, gcEntityTemplate& entityTemplate) {
    for (const char* node : {"", "Muzzle"}) {
        auto* sound = SeedMake<gcEntitySoundConfig>(&entityTemplate);
        sound->m_NodeName = cName(node);
        sound->m_tStartDelay = cTime(30);
        entityTemplate.m_SoundConfigs.Add(sound);
    }
    auto* rumble = SeedMake<gcEntityRumbleConfig>(&entityTemplate);
    rumble->m_tDuration = cTime(120);
    rumble->m_fShakeStrength = 0.5f;
    entityTemplate.m_RumbleConfigs.Add(rumble);
    auto* values = SeedMake<gcFloatSet>(&entityTemplate);
    values->m_hNames = world.names;
    values->Initialize(world.pool, false);
    entityTemplate.m_VariableSets.Add(values);
    entityTemplate.m_TimeSince.Add(cHandleT<gcEnumeration>(world.names));
    entityTemplate.m_Relationships.Add(cHandleT<gcEnumeration>(world.names));
    entityTemplate.m_SearchCategories.Add(world.Entry(1));
    entityTemplate.m_nTemplateFlags = gcEntityTemplate::ETF_KEEP_DEFAULTS;
    entityTemplate.m_nNetworkMode = gcEntityTemplate::NET_SIMULATED;
    entityTemplate.m_nActiveRate = 10;
    entityTemplate.m_abReplication[6] = true;
    entityTemplate.Initialize(world.pool, false);
    entityTemplate.m_RelationshipDefaults[0][2].Set(world.names);
}

gcEntity* MakeEntity(cFuzzEntityWorld& world, uint32_t guid, gcEntityTemplate* entityTemplate) {
    auto* entity = static_cast<gcEntity*>(
        world.entities->CreateObject(gcEntity::Type(), cGUID(0xF0E7, guid), world.pool, false, true));
    entity->SetName(("Ent" + std::to_string(guid)).c_str());
    entity->SetTemplate(entityTemplate);
    entity->Initialize(world.pool, false);
    return entity;
}

void WriteWorld(cFile& file, cFuzzEntityWorld& world) {
    world.templates->Write(file);
    for (cObject* object = world.templates->GetFirst(); object; object = world.templates->GetNext(object))
        object->Write(file);
    world.entities->SetWritesContents(true);
    world.entities->Write(file);
}

}  // namespace

FUZZ_SEEDS(gcgamecore_entities) {
    cSeedBytes one;
    cSeedBytes full;
    {
        cFuzzEntityWorld world(&SeedPool());
        gcEntityTemplate* bare = MakeTemplate(world, 0x10, "Bare");
        MakeEntity(world, 0x20, bare);
        one = WrittenFile([&world](cFile& file) { WriteWorld(file, world); });

        bare->m_nNetworkMode = gcEntityTemplate::NET_LOCAL_ONLY;
        gcEntityTemplate* fullTemplate = MakeTemplate(world, 0x11, "Full");
        FillTemplate(world, *fullTemplate);
        gcEntity* first = MakeEntity(world, 0x21, fullTemplate);
        gcEntity* second = MakeEntity(world, 0x22, fullTemplate);
        second->SetInitialControllerIndex(0);
        // The entity named comes first: a reference ahead of its object's record makes a stand-in.
        second->SetRelationshipObject(world.Entry(0), first);
        full = WrittenFile([&world](cFile& file) { WriteWorld(file, world); });
    }
    // The targets put the header back.
    auto body = [](const cSeedBytes& file) { return cSeedBytes(file.begin() + 8, file.end()); };
    if (one.size() <= 8 || full.size() <= 8) return;
    seeds.Add("0_one", Join({0x01, 0, 0, 0}, body(one)));
    seeds.Add("1_active", Join({0x3F, 0, 0, 0}, body(full)));
    seeds.Add("2_spawned", Join({0x7F, 0x58, 0x02, 75}, body(full)));
    seeds.Add("3_faded", Join({0xBF, 0xB0, 0x04, 150}, body(full)));
}
#endif
