/*
 * Puts a game random number into the message on write and asserts on receipt that the receiver's
 * own next draw equals it.
 */
#include "gcgamecore/gcnetgame/gcmsgchecksynchronization.h"

#include "ccore/cassert.h"
#include "ccore/crandom.h"

bool gcMsgCheckSynchronization::BeginWrite(nwConnectionHandle) {
    m_nValue = cGameRand();
    return true;
}

void gcMsgCheckSynchronization::Handle(cBitStreamReader&, nwConnectionHandle) {
    // The draw also advances the receiver's generator, so it must stay even where the assertion is
    // compiled out.
    [[maybe_unused]] const uint32_t nRand = cGameRand();
    [[maybe_unused]] const uint32_t nServerRand = m_nValue;
    cASSERTEXPR(nRand == nServerRand, "nRand == nServerRand", nullptr);
}
