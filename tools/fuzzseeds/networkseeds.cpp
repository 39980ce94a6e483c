// The seeds of the network module's record-reading fuzz target: the network config, written by its
// class's Write.
#include "fuzzseeds.h"

#if !defined(KG_FINAL)
#include "nwnetwork/nwconfigbase.h"

// The first byte: the version in the low three bits.
FUZZ_SEEDS(nwnetwork_config) {
    {
        nwConfigBase config;
        const cSeedBlock block = OuterBlock(config);
        seeds.Add("defaults", Join({uint8_t(block.version)}, block.content));
    }
    nwConfigBase config;
    config.m_nGameVersion = 7;
    config.m_nGamePort = 12000;
    config.m_bLockStep = true;
    config.m_sServiceGameName.Set("a name of exactly thirty-one ch");
    config.m_sServiceKey.Set("key");
    const cSeedBlock block = OuterBlock(config);
    seeds.Add("lockstep", Join({uint8_t(block.version)}, block.content));
}
#endif
