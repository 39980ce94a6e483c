// Fuzz target: game messages from a hostile peer, as a connection's data carries them, into a
// server game that has one client connection or into a client game whose server connection it is.
// The first byte chooses the game: bit 0 the role (0 server, 1 client), bits 1-2 the map (0 none,
// 1 loaded and not started, 2 ready, 3 ready in lock-step). The rest is messages one after another:
// the type (6 bits, any id), the body's size (10 bits), then the body from the next byte.
// Invariants: no read outside the input, no crash or hang; no assertion on the server, whatever a
// client sends (on a client the server is trusted: a lock-step mismatch is asserted there); the
// roles stay this machine's (a server stays the server, a client's connection id stays -1..3); a
// connection gets at most 4 player records and keeps at most 256 spawned entities.
// Each input starts from the same state: the connection is made for the input alone, the map and
// the players are put back, and what it spawned goes.
// Runs in CI: 1500

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ccore/cassert.h"
#include "ccore/cbitstream.h"
#include "ccore/clog.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/crandom.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "eengine/ebase/estartup.h"
#include "fuzzgame.h"
#include "fuzznet.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitynet.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcnet/gcmsgkit.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gcstartup.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

bool s_bServer = false;
cAssertHook s_pCounting = nullptr;

// A client's messages never make the server assert; on a client an assertion is counted.
void OnAssert(const char* expr, const char* msg, const char* file, int line) {
    if (s_bServer) {
        std::fprintf(stderr, "fuzz: a client's message asserted on the server: %s(%d): Assert( %s ) %s\n",
                     file ? file : "?", line, expr ? expr : "", msg ? msg : "");
        std::abort();
    }
    if (s_pCounting) s_pCounting(expr, msg, file, line);
}

constexpr cGUID MAP_GUID(0xF1D0, 2);

// The game of the run, the template that spawns name, and the map.
struct World {
    World() {
        cLogSetOutput(Quiet);
        cStartup::Run(cStartup::GetCoreList());
        cStartup::Run(eStartup::GetEngineList());
        for (const cStartupList* list :
             {&gcStartup::SCRIPTS, &gcStartup::SCRIPT_RUNTIME, &gcStartup::GAME_DATA, &gcStartup::GAME,
              &gcStartup::ENTITIES, &gcStartup::INTERFACE, &gcStartup::VALUES, &gcStartup::FLOW_ACTIONS,
              &gcStartup::WORLD_ACTIONS, &gcStartup::NETWORK})
            cStartup::Run(*list);
        s_pCounting = cSetAssertHook(&OnAssert);
        game = MakeFuzzGame(pool);
        gcViewport::CreateAll();
        crate = static_cast<gcEntityTemplate*>(cNewObject<gcEntityTemplate>(&pool, nullptr));
        crate->SetName("Crate");
        crate->SetGUID(cGUID(0xF1D0, 1));
        crate->AddFlags(cObject::OF_NETWORKED);
        cManager::Add(crate);
        crate->m_nSpawnBlockSize = 0x100;
        map = game->CreateMap(MAP_GUID, 0);
        if (!map) std::abort();
    }

    cStaticMemPool pool{"Game", cHostBudget(0x300000), 0};
    gcGame* game = nullptr;
    gcEntityTemplate* crate = nullptr;
    gcMap* map = nullptr;
};

World& GetWorld() {
    static World* s_pWorld = new World();
    return *s_pWorld;
}

void Check(bool server, int sender) {
    if (server != gcNetGame::IsServer() || server == gcNetGame::IsClient()) std::abort();
    const int id = gcNetGame::GetLocalConnectionId();
    if (server ? id != 0 : (id < -1 || id > NWCFG_MAX_CONNECTIONS)) std::abort();
    if (gcEntityNet::CountSpawnsOf(sender) > gcEntityNet::MAX_SPAWNS_PER_CONNECTION) std::abort();
    int records = 0;
    for (int i = 0; i < gcPlayer::MAX_PLAYERS; ++i)
        if (!gcPlayer::Get(i)->GetConnection().IsEmpty()) ++records;
    if (records > 4) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = GetWorld();
    if (size < 1) return 0;
    const bool server = (data[0] & 1) == 0;
    s_bServer = server;
    const int mapState = (data[0] >> 1) & 3;
    cFuzzNet net;
    nwConnection* connection = net.Connected();
    if (!connection) std::abort();
    const nwConnectionHandle handle = connection->GetHandle();
    uint32_t flags =
        gcNetGame::NGF_IS_NETGAME | (server ? gcNetGame::NGF_IS_SERVER : gcNetGame::NGF_IS_CLIENT);
    if (mapState == 3) flags |= gcNetGame::NGF_IS_LOCKSTEP;
    gcNetGame::SetRole(flags, server ? 0 : 1, server ? nwConnectionHandle() : handle);
    gcPlayer::ResetAll();
    gcStreamedCinematic::ResetSlots();
    cGameRandSetState(1, 0);
    // One map for the run, put back into the input's state: a map not read from its file is not
    // the loaded one.
    world.game->SetNextMapToLoad(MAP_GUID, cGUID(), nullptr, 1);
    gcMap* map = world.map;
    map->SetMapFlags(~0u, false);
    map->SetMapFlags(gcMap::MF_NOTHANDEDOVER | (mapState >= 2 ? gcMap::MF_STARTED : 0u), true);
    if (mapState > 0)
        map->AddFlags(cObject::OF_NETWORKED);
    else
        map->RemoveFlags(cObject::OF_NETWORKED);
    gcMsgKit::ResetRefusals();
    auto bytes = std::make_unique<uint8_t[]>(size);
    std::memcpy(bytes.get(), data + 1, size - 1);
    cBitStreamReader stream(bytes.get(), static_cast<int>(size - 1));
    while (stream.GetBitsLeft() >= 16 && !stream.IsUnderrun()) {
        if (!nwConnection::ReceiveMessage(stream, net.Server()->GetHandle(), net.ClientAddress(), handle,
                                          true))
            break;
        if (stream.GetOffset() > static_cast<int>(size - 1) * 8) std::abort();
        Check(server, handle.GetConnectionIndex());
    }
    // What the input spawned goes with it.
    gcEntity::DestroyAllDynamic();
    if (gcMap::Get() != map) std::abort();
    gcPlayer::ResetAll();
    gcNetGame::SetRole(0, 0, nwConnectionHandle());
    s_bServer = false;
    return 0;
}
