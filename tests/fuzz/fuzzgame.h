#pragma once
// The game a game-core fuzz target runs: the configuration (made when there is none) with the game
// and loading video pools, audio buffers, loading pool and dynamic-instance pool sized small, so
// that each input is not spent reserving memory it never touches, then the game in the pool.
// Shared with the seed writer, which makes the same game for the captures it stores. Before any
// game, a target runs the start-up lists with its log output (RunFuzzGameStartup).

#include "ccore/clog.h"
#include "ccore/cmempool.h"
#include "ccore/cnewobject.h"
#include "ccore/cstartup.h"
#include "eengine/ebase/estartup.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcconfiguration.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcscript/gcstartup.h"

inline gcGame* MakeFuzzGame(cMemPool& pool) {
    if (!gcConfiguration::Get()) gcConfiguration::Create(cMemPool::GetGlobal());
    gcConfig* config = gcConfig::Get();
    config->m_nGameVideoSize = 0x8000;
    config->m_nGameAudioSeconds = 1;
    config->m_nLoadingPoolSize = 0x20000;
    config->m_nLoadingVideoSize = 0x8000;
    config->m_nLoadingAudioSeconds = 1;
    config->m_nDynamicInstancesSize = 0x8000;
    return static_cast<gcGame*>(cNewObject<gcGame>(&pool, nullptr));
}

// The log to the output, then the start-up lists of the core, the engine and the game core.
inline void RunFuzzGameStartup(cLogOutputFunc output) {
    cLogSetOutput(output);
    cStartup::Run(cStartup::GetCoreList());
    cStartup::Run(eStartup::GetEngineList());
    cStartup::Run(gcStartup::GetGameCoreList());
}
