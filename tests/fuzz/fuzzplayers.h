#pragma once
// What the players' fuzz target and its seeds share: a networked entity and entity template that
// player replication and the player messages name by id, made once and kept, and the input's first
// byte, which chooses the reader.

#include <cstdint>

#include "ccore/cmanager.h"
#include "ccore/cobject.h"
#include "gcgamecore/gcentity.h"
#include "gcgamecore/gcentitytemplate.h"

enum eFuzzPlayerReader : uint8_t {
    FUZZ_PLAYER_SAVE = 0,  // player replication of a save game
    FUZZ_PLAYER_NET,       // player replication from a peer, full
    FUZZ_PLAYER_NETDELTA,  // player replication from a peer, changed groups only
    FUZZ_PLAYER_MSG8,      // the bodies of messages 8 to 11
    FUZZ_PLAYER_MSG9,
    FUZZ_PLAYER_MSG10,
    FUZZ_PLAYER_MSG11,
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
