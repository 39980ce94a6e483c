/*
 * Captures the game random generator's seed and counter on write and installs them on receipt, so
 * that the receiver's later draws continue from the sender's state.
 */
#include "gcgamecore/gcnetgame/gcmsgsynchronize.h"

#include <cstdio>

#include "ccore/crandom.h"

bool gcMsgSynchronize::BeginWrite(nwConnectionHandle) {
    cGameRandGetState(m_nSeed, m_nCounter);
    return true;
}

void gcMsgSynchronize::Handle(cBitStreamReader&, nwConnectionHandle) {
    cGameRandSetState(m_nSeed, m_nCounter);
}

void gcMsgSynchronize::Describe(char* text, int size) const {
    if (text && size > 0)
        std::snprintf(text, static_cast<size_t>(size), "Seed=[%08x] Counter=[%08x]",
                      static_cast<unsigned>(m_nSeed), static_cast<unsigned>(m_nCounter));
}
