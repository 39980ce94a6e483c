#pragma once
// What the players' fuzz target and its seeds share: a networked entity and entity template that
// player replication and the player messages name by id, made once and kept; the map that the
// map-state message names, made for each input; and the input's first byte, which chooses the
// reader.

#include <cstdint>

#include "ccore/cgroup.h"
#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cmempool.h"
#include "ccore/cnewobject.h"
#include "ccore/cobject.h"
#include "ccore/ctime.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gctimer.h"
#include "gcgamecore/gcgame/gctrigger.h"
#include "gcgamecore/gcscript/gcvariable.h"

enum eFuzzPlayerReader : uint8_t {
    FUZZ_PLAYER_SAVE = 0,  // player replication of a save game
    FUZZ_PLAYER_NET,       // player replication from a peer, full
    FUZZ_PLAYER_NETDELTA,  // player replication from a peer, changed groups only
    FUZZ_PLAYER_MSG8,      // the bodies of messages 8 to 11
    FUZZ_PLAYER_MSG9,
    FUZZ_PLAYER_MSG10,
    FUZZ_PLAYER_MSG11,
    FUZZ_PLAYER_MSG15,  // the map-state message's body and the map's replication data behind it
    FUZZ_PLAYER_MSG31,  // the loaded-state request, which has no body
    FUZZ_PLAYER_MSG14,  // the game-state message's body (without a game, only its flag)
    FUZZ_PLAYER_MSG27,  // the bodies of the region-load and cinematic messages
    FUZZ_PLAYER_MSG29,
    FUZZ_PLAYER_READERS,
};

struct cFuzzPlayerObjects {
    gcEntity* pEntity;
    gcEntityTemplate* pTemplate;

    static const cFuzzPlayerObjects& Get() {
        static const cFuzzPlayerObjects s_objects = Make();
        return s_objects;
    }

private:
    template <class T>
    static T* Networked(uint32_t guid) {
        T* object = new T();
        object->SetGUID(cGUID(0xF190, guid));
        object->AddFlags(cObject::OF_NETWORKED);
        cManager::Add(object);
        return object;
    }
    static cFuzzPlayerObjects Make() {
        cFuzzPlayerObjects objects{Networked<gcEntity>(1), Networked<gcEntityTemplate>(2)};
        objects.pEntity->SetTemplate(objects.pTemplate);
        return objects;
    }
};

// The current map that message 15 names: a running timer, an active trigger and a variable, so that
// its replication data has state of each kind to read into. Made in the pool; the caller deletes it.
inline cGUID FuzzPlayerMapGUID() { return cGUID(0xF190, 3); }

inline gcMap* MakeFuzzPlayerMap(cMemPool* pool) {
    auto* map = static_cast<gcMap*>(cNewObject<gcMap>(pool, nullptr));
    map->SetGUID(FuzzPlayerMapGUID());
    auto add = [map](const cType* type, uint32_t id) {
        cGroup* group = map->FindOwnGroup(type);
        return group ? group->CreateObject(type, cGUID(0xF190, id), cMemPool::GetPool(group), false, false)
                     : nullptr;
    };
    if (auto* timer = static_cast<gcTimer*>(add(gcTimer::Type(), 4))) {
        timer->SetDuration(cTime(600));
        timer->Activate(true, false);
    }
    if (auto* trigger = static_cast<gcTrigger*>(add(gcTrigger::Type(), 5))) trigger->SetActive(true);
    if (auto* variable = static_cast<gcVariable*>(add(gcVariable::Type(), 6))) variable->SetValue(2.5f);
    return map;
}
