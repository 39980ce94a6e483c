#pragma once
// The entity actions' fuzz target, shared with its seed writer: the classes in the order of their
// indexes, and the input's layout. The input is a flags byte (bit 0: the event has a location,
// bit 1: this machine is a client, so that the server's entity is another machine's), a count
// (1 to MAX_RECORDS), one class index per record, the event location's position (three floats),
// then the records one after another behind a valid object-file header.

#include <cstddef>
#include <cstdint>

#include "gcgamecore/gcaction/gcdodecalspawn.h"
#include "gcgamecore/gcaction/gcdoentityactivate.h"
#include "gcgamecore/gcaction/gcdoentityactivatepartialcontroller.h"
#include "gcgamecore/gcaction/gcdoentityapplyrigidbodyimpulse.h"
#include "gcgamecore/gcaction/gcdoentityattach.h"
#include "gcgamecore/gcaction/gcdoentityattack.h"
#include "gcgamecore/gcaction/gcdoentitypartialbodyattack.h"
#include "gcgamecore/gcaction/gcdoentityplayanimation.h"
#include "gcgamecore/gcaction/gcdoentityplaypartialbodyanimation.h"
#include "gcgamecore/gcaction/gcdoentitysetattractor.h"
#include "gcgamecore/gcaction/gcdoentitysetcollisionmask.h"
#include "gcgamecore/gcaction/gcdoentityspawn.h"
#include "gcgamecore/gcaction/gcdophysicsop.h"

constexpr int FUZZ_ENTITY_ACTIONS_MAX_RECORDS = 4;
constexpr uint8_t FUZZ_ENTITY_ACTIONS_LOCATION = 0x1;
constexpr uint8_t FUZZ_ENTITY_ACTIONS_CLIENT = 0x2;

inline cType* FuzzEntityActionType(int index) {
    switch (index % 13) {
        case 0:
            return gcDoEntitySpawn::Type();
        case 1:
            return gcDoEntityActivate::Type();
        case 2:
            return gcDoEntityActivatePartialController::Type();
        case 3:
            return gcDoEntityAttach::Type();
        case 4:
            return gcDoDecalSpawn::Type();
        case 5:
            return gcDoEntityApplyRigidBodyImpulse::Type();
        case 6:
            return gcDoEntityPlayAnimation::Type();
        case 7:
            return gcDoEntityPlayPartialBodyAnimation::Type();
        case 8:
            return gcDoEntitySetAttractor::Type();
        case 9:
            return gcDoEntitySetCollisionMask::Type();
        case 10:
            return gcDoPhysicsOp::Type();
        case 11:
            return gcDoEntityAttack::Type();
        default:
            return gcDoEntityPartialBodyAttack::Type();
    }
}
