// The seeds of the entity actions' target: one record of each class with its references and values
// present, then inputs holding several entity actions, each written by its class's Write, with
// and without an event location (fuzzentityactions.h).

#if !defined(KG_FINAL)
#include <string>
#include <vector>

#include "fuzz/fuzzentityactions.h"
#include "fuzzseeds.h"
#include "gcgamecore/gcaction/gcvalcaserange.h"
#include "worldactionseeds.h"

namespace {

// Fills in five action objects by hand, takes further ones from WorldActionSeeds and turns them
// all into numbered seeds. Each maker returns a new object that the seed body deletes, and Value
// makes a value object for the action passed as its owner. Input only borrows the pointers, so the
// objects must live until the last seed using them is added. A maker's position in the table
// doubles as its class index, and the further objects take the indexes after it.
gcValCaseRange* Value(cBase* owner) { return SeedMake<gcValCaseRange>(owner); }

gcExpression* Spawn() {
    auto* spawn = SeedMake<gcDoEntitySpawn>();
    spawn->m_nTargetMode = gcDoEntitySpawn::TARGET_EVENT_LOCATION;
    spawn->m_bStoreResult = true;
    spawn->m_nResultSlot = 2;
    spawn->m_sourceNode = cName("Muzzle");
    for (gcValueRef* value :
         {&spawn->m_launchSpeed, &spawn->m_headingLimit, &spawn->m_pitchLimit, &spawn->m_headingSpread,
          &spawn->m_gravityScale, &spawn->m_fadeIn, &spawn->m_sideOffset, &spawn->m_entityRoll})
        value->Set(Value(spawn));
    return spawn;
}
gcExpression* Activate() {
    auto* activate = SeedMake<gcDoEntityActivate>();
    activate->m_mask = eCollisionMask(5);
    activate->m_nOperation = gcDoEntityActivate::OP_DESTROY;
    activate->m_time.Set(Value(activate));
    return activate;
}
gcExpression* Partial() {
    auto* partial = SeedMake<gcDoEntityActivatePartialController>();
    partial->m_nOperation = 1;
    return partial;
}
gcExpression* Attach() {
    auto* attach = SeedMake<gcDoEntityAttach>();
    attach->m_nOperation = gcDoEntityAttach::OP_DETACH;
    attach->m_parent.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_INITIATOR;
    attach->m_node = cName("Hand");
    attach->m_nodeIndex.Set(Value(attach));
    attach->m_detachSpeed.Set(Value(attach));
    return attach;
}
gcExpression* Decal() {
    auto* decal = SeedMake<gcDoDecalSpawn>();
    decal->m_pRotation.Set(Value(decal));
    return decal;
}

// The input: flags, count - 1, the class indexes, the location (1, 2, 3), then the records.
cSeedBytes Input(uint8_t flags, const std::vector<std::pair<uint8_t, gcExpression*>>& records) {
    // Needs 1 to 256 records: four give a count byte of 3, while an empty list would wrap to 255.
    cSeedBytes head{flags, uint8_t(records.size() - 1)};
    for (const auto& record : records) head.push_back(record.first);
    for (float f : {1.0f, 2.0f, 3.0f}) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&f);
        head.insert(head.end(), bytes, bytes + sizeof(f));
    }
    // Writing the whole group to one file gives a single 8-byte header to cut off, with the
    // records in the same order as their indexes.
    const cSeedBytes file = WrittenFile([&](cFile& out) {
        for (const auto& record : records) record.second->Write(out);
    });
    return Join(head, cSeedBytes(file.begin() + 8, file.end()));
}

}  // namespace

FUZZ_SEEDS(gcgamecore_entityactions) {
    gcExpression* (*makers[])() = {&Spawn, &Activate, &Partial, &Attach, &Decal};
    for (uint8_t i = 0; i < 5; ++i) {
        gcExpression* object = makers[i]();
        seeds.Add(std::to_string(i) + "_" + object->GetType()->GetTypeName(),
                  Input(FUZZ_ENTITY_ACTIONS_LOCATION, {{i, object}}));
        delete object;
    }
    std::vector<std::pair<uint8_t, gcExpression*>> all;
    // Stops before Decal, which appears only in its own seed, so the group holds indexes 0 to 3.
    for (uint8_t i = 0; i < 4; ++i) all.push_back({i, makers[i]()});
    seeds.Add("5_all", Input(FUZZ_ENTITY_ACTIONS_LOCATION, all));
    // Input writes the location's 12 bytes whatever the flags are, so the layout stays that of
    // seed 5.
    seeds.Add("6_all_client_without_location", Input(FUZZ_ENTITY_ACTIONS_CLIENT, all));
    for (const auto& record : all) delete record.second;
    // The physics, animation and attack actions, each alone, then together with and without a location.
    std::vector<std::pair<uint8_t, gcExpression*>> world;
    // The size is read before the pair is added, so the first object gets index 5.
    for (gcExpression* object : WorldActionSeeds()) world.push_back({uint8_t(5 + world.size()), object});
    // Names run two ahead of the index because 5 and 6 are taken: index 5 becomes seed 7.
    for (const auto& record : world)
        seeds.Add(std::to_string(record.first + 2) + "_" + record.second->GetType()->GetTypeName(),
                  Input(FUZZ_ENTITY_ACTIONS_LOCATION, {record}));
    const size_t half = world.size() / 2;
    for (size_t first : {size_t(0), half}) {
        const std::vector<std::pair<uint8_t, gcExpression*>> part(world.begin() + long(first),
                                                                  world.begin() + long(first + half));
        // Continues after the single seeds. With eight records those end at 14, the halves become
        // 15 and 16, and their client forms 17 and 18.
        const size_t next = 7 + world.size() + first / half;
        seeds.Add(std::to_string(next) + "_world", Input(FUZZ_ENTITY_ACTIONS_LOCATION, part));
        seeds.Add(std::to_string(next + 2) + "_world_client_without_location",
                  Input(FUZZ_ENTITY_ACTIONS_CLIENT, part));
    }
    for (const auto& record : world) delete record.second;
}
#endif
