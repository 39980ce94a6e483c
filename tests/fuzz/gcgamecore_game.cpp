// Fuzz target: the game's records and the state info's bit stream over hostile bytes. The first
// byte chooses the reader: the configuration's record (0), the game's record (1), a loading
// screen's record (2), or the state info's run state read against a bound machine of two states
// (3), which then takes an update and a start message. The rest is the input, behind a valid
// object-file header or in a buffer of exactly its size. Invariants: no read outside the input,
// no crash or hang; the state info stays on a state of its machine or none.
// Runs in CI: 1000

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ccore/cbitstream.h"
#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "fuzzgame.h"
#include "fuzzinput.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcconfiguration.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcloadingscreen.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/gcstateinfo.h"
#include "gcgamecore/gcscript/gcstatemachine.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("game");
    return s_path;
}

void ReadFile(cBase& object, cMemPool* pool) {
    cFile file;
    if (!file.Open(ScratchPath().c_str())) std::abort();
    object.Read(file, pool);
    file.Close(false);
}

// The game of the run: a small configuration, the game, and a machine with states A and B.
struct World {
    World() {
        RunFuzzGameStartup(Quiet);
        game = MakeFuzzGame(pool);
        configuration = gcConfiguration::Get();
        machine = static_cast<gcStateMachine*>(cNewObject<gcStateMachine>(&pool, nullptr));
        machine->SetGUID(cGUID(0xF022, 0x5A));
        machine->SetName("M");
        machine->AddFlags(cObject::OF_NETWORKED);
        cManager::Add(machine);
        for (int i = 0; i < 2; ++i) {
            gcState* state = static_cast<gcState*>(cNewObject<gcState>(&pool, machine));
            machine->m_States.Add(state);
            state->m_nId.Set(static_cast<uint32_t>(i));
        }
        machine->m_InitialState = machine->GetStateAt(0)->GetRef();
        machine->BuildStateTable();
    }

    cStaticMemPool pool{"Game", cHostBudget(0x300000), 0};
    gcConfiguration* configuration = nullptr;
    gcGame* game = nullptr;
    gcStateMachine* machine = nullptr;
};

World& GetWorld() {
    static World* s_pWorld = new World();
    return *s_pWorld;
}

void ReadStateInfo(World& world, const uint8_t* data, size_t size) {
    auto bytes = std::make_unique<uint8_t[]>(size ? size : 1);
    if (size) std::memcpy(bytes.get(), data, size);
    gcStateInfo info;
    info.SetStateMachine(world.machine);
    cBitStreamReader reader(size ? bytes.get() : nullptr, static_cast<int>(size));
    info.Read(reader);
    const gcStateRef current = info.GetCurrentState();
    if (current.HasItem() && current.GetOwner() != world.machine) std::abort();
    gcEventParams params(world.game);
    gcScriptFrame frame;
    info.Update(cTime(20), params, frame);
    gcEnumerationEntryRef start;
    info.SendMessage(gcGame::GetSystemMessage(start, gcStateInfo::MSG_START), params, frame);
    if (info.GetNesting() != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = GetWorld();
    if (size < 1) return 0;
    const int mode = data[0] % 4;
    if (mode == 3) {
        ReadStateInfo(world, data + 1, size - 1);
        return 0;
    }
    if (!WriteFuzzObjectFile(ScratchPath(), data + 1, size - 1)) return 0;
    if (mode == 0) {
        ReadFile(*world.configuration, cMemPool::GetGlobal());
    } else if (mode == 1) {
        ReadFile(*world.game, &world.pool);
    } else {
        cMemPool& loading = world.game->GetLoadingPool();
        auto* screen = static_cast<gcLoadingScreen*>(cNewObject<gcLoadingScreen>(&loading, world.game));
        if (screen) ReadFile(*screen, &loading);
        world.game->ReleaseStreaming();
    }
    return 0;
}
