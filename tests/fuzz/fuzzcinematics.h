#pragma once
// The cinematic classes that the cinematics fuzz target reads as records, in the order the input's
// first byte picks them, shared with the seed writer (kg_fuzzseeds).

#include <tuple>

#include "gcgamecore/gcgame/gccinematic.h"
#include "gcgamecore/gcgame/gccinematicevent.h"
#include "gcgamecore/gcgame/gccinematicinstance.h"
#include "gcgamecore/gcgame/gcexternalcinematic.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcgame/gcstreamedcinematicconfig.h"
#include "gcgamecore/gcgame/gcstreamedcinematicconfiggroup.h"

using cFuzzCinematicKinds =
    std::tuple<gcCinematicEvent, gcCinematic, gcCinematicGroup, gcExternalCinematicGroup, gcExternalCinematic,
               gcCinematicInstance, gcStreamedCinematic, gcStreamedCinematicConfig,
               gcStreamedCinematicConfigGroup>;
// The readers behind the records: an instance's network state, the save's ordinary instances, and
// the streamed-cinematic state and slots.
constexpr int FUZZ_CINEMATIC_NETSTATE = static_cast<int>(std::tuple_size_v<cFuzzCinematicKinds>);
constexpr int FUZZ_CINEMATIC_INSTANCES = FUZZ_CINEMATIC_NETSTATE + 1;
constexpr int FUZZ_CINEMATIC_STATE = FUZZ_CINEMATIC_NETSTATE + 2;
constexpr int FUZZ_CINEMATIC_SLOTS = FUZZ_CINEMATIC_NETSTATE + 3;
constexpr int FUZZ_CINEMATIC_MODES = FUZZ_CINEMATIC_NETSTATE + 4;
