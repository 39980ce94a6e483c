/*
 * Decides which entity a network message may touch and whether its sender may change it.
 * FindOrSpawn returns the entity that holds an id, or spawns one from a template under that id
 * within a per-connection limit. SenderControls compares the sender with the entity's control
 * owner, kept as connection slot plus one. Spawn refusals are logged at a reduced rate.
 */
#include "gcgamecore/gcentity/gcentitynet.h"

#include "ccore/cdynamiccast.h"
#include "ccore/cguid.h"
#include "ccore/clog.h"
#include "ccore/cmanager.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitymsgtext.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcnet/gcmsgkit.h"
#include "gcgamecore/gcnet/gcnetgame.h"

namespace {

// Refusals that a flood of spawns makes are logged at most once per connection slot and kind in
// this many refusals.
constexpr int SPAWN_LOG_INTERVAL = 1000;
// One row per kind of refusal; the extra last column counts refusals whose sender handle is empty.
int s_anSpawnRefusals[2][NWCFG_MAX_CONNECTIONS + 1] = {};

void LogSpawnRefusal(int kind, nwConnectionHandle sender, uint32_t id) {
    const int slot =
        sender.IsEmpty() ? NWCFG_MAX_CONNECTIONS : sender.GetConnectionIndex() % NWCFG_MAX_CONNECTIONS;
    // The count is tested before it grows, so refusals 1, 1001 and 2001 of a slot and kind are
    // logged.
    if (s_anSpawnRefusals[kind][slot]++ % SPAWN_LOG_INTERVAL != 0) return;
    if (kind == 0)
        cLogWarning(
            "NetMsg: entity id [%08x] from connection %i refused: it names an object that is not an entity.",
            id, gcMsgKit::GetConnectionNumber(sender));
    else
        cLogWarning(
            "NetMsg: entity id [%08x] from connection %i refused: the connection has %i spawned entities.",
            id, gcMsgKit::GetConnectionNumber(sender), gcEntityNet::MAX_SPAWNS_PER_CONNECTION);
}

}  // namespace

gcEntity* gcEntityNet::FindLive(uint32_t id) {
    gcEntity* entity = gcEntityMsgText::FindEntity(id);
    return entity && entity->GetModel().GetWorld() ? entity : nullptr;
}

bool gcEntityNet::SenderControls(const nwMsgType* type, const gcEntity& entity, nwConnectionHandle sender) {
    if (!gcNetGame::IsNetGame()) return true;
    // On the server, connection index 2 controls the entities whose owner is 3; on a client only
    // the server's connection is obeyed.
    const bool controls = gcNetGame::IsServer() ? entity.GetControlOwner() == sender.GetConnectionIndex() + 1
                                                : sender == gcNetGame::GetServerConnection();
    if (!controls) gcMsgKit::Refuse(type, sender, gcMsgKit::REFUSED_NOT_CONTROLLER, entity.GetName());
    return controls;
}

int gcEntityNet::CountSpawnsOf(int slot) {
    int n = 0;
    // Counted afresh from the world list, so an entity marked destroyed frees its share of the
    // limit at once.
    for (const gcEntity* e = gcEntity::GetFirstInWorld(); e; e = e->GetNextInWorld())
        if (e->IsDynamic() && !e->IsDestroyed() && e->GetControlOwner() == slot + 1) ++n;
    return n;
}

gcEntity* gcEntityNet::FindOrSpawn(uint32_t id, uint32_t templateId, nwConnectionHandle sender) {
    if (id == 0) return nullptr;
    cObject* known = cManager::Find(id);
    if (known) {
        auto* entity = DynamicCast<gcEntity>(known);
        if (!entity) LogSpawnRefusal(0, sender, id);
        return entity;
    }
    auto* entityTemplate = DynamicCast<gcEntityTemplate>(gcEntityMsgText::Find(templateId).Get());
    if (!entityTemplate || !gcMap::Get() || !gcMap::IsLoaded()) return nullptr;
    int owner = 0;
    if (gcNetGame::IsNetGame() && gcNetGame::IsServer()) {
        const int slot = sender.GetConnectionIndex();
        if (CountSpawnsOf(slot) >= MAX_SPAWNS_PER_CONNECTION) {
            LogSpawnRefusal(1, sender, id);
            return nullptr;
        }
        owner = slot + 1;
    }
    // Spawning under the received id lets later messages with that id find this entity.
    return entityTemplate->Spawn(cGUID(id, 0), -1, owner);
}
