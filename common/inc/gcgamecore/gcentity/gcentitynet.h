#pragma once
// What the entity messages' handlers share: the entity of a network id, who may speak for it, and
// find-or-spawn with its per-connection cap. Main thread only.

#include <cstdint>

#include "nwnetwork/nwconnectionhandle.h"

class gcEntity;
struct nwMsgType;

class gcEntityNet {
public:
    // Dynamic entities that one client may have spawned on the server and that still exist.
    static constexpr int MAX_SPAWNS_PER_CONNECTION = 256;

    // The networked entity of the id whose model is in a world; null for none.
    static gcEntity* FindLive(uint32_t id);
    // The sender may report the entity's state or its end: on the server the client that controls
    // it, on a client its server; anyone outside a network game. Refuses (logged) when not.
    static bool SenderControls(const nwMsgType* type, const gcEntity& entity, nwConnectionHandle sender);
    // The entity of the id, else a new one of the template whose GUID's first word is the id,
    // controlled by the server on a client and by the sending client on the server. Null when the
    // id names an object of another class, the template does not resolve, or the sender has
    // MAX_SPAWNS_PER_CONNECTION live spawns (each refusal logged).
    static gcEntity* FindOrSpawn(uint32_t id, uint32_t templateId, nwConnectionHandle sender);
    // Live dynamic entities that the connection's client controls.
    static int CountSpawnsOf(int slot);
};
