#pragma once
// The game configuration the game-core benchmarks run under: made in the global pool, with the game
// and loading video pools, audio buffers and dynamic-instance pool sized small, so that a
// benchmark's scene is not dominated by reserving memory it never touches.

#include "ccore/cmempool.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcconfiguration.h"

inline void CreateBenchGameConfig() {
    gcConfiguration::Create(cMemPool::GetGlobal());
    gcConfig& config = *gcConfig::Get();
    config.m_nGameVideoSize = 0x8000;
    config.m_nGameAudioSeconds = 1;
    config.m_nLoadingVideoSize = 0x8000;
    config.m_nLoadingAudioSeconds = 1;
    config.m_nDynamicInstancesSize = 0x8000;
}
