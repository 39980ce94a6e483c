#pragma once
// The cinematic classes that the cinematics fuzz target reads as records, in the order the input's
// first byte picks them, shared with the seed writer (kg_fuzzseeds).

#include <tuple>

#include "gcgamecore/gccinematic.h"
#include "gcgamecore/gccinematicevent.h"
#include "gcgamecore/gccinematicinstance.h"
#include "gcgamecore/gcexternalcinematic.h"
#include "gcgamecore/gcstreamedcinematic.h"
#include "gcgamecore/gcstreamedcinematicconfig.h"
#include "gcgamecore/gcstreamedcinematicconfiggroup.h"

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
