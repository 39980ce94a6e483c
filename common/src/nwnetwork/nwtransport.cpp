/*
 * Puts simulated packet loss in front of SendTo and resets the outputs before ReceiveFrom, which
 * do the actual transfer.
 */
#include "nwnetwork/nwtransport.h"

#include "ccore/cbitstream.h"
#include "ccore/crandom.h"

bool nwTransport::Send(const nwAddress& address, cBitStreamWriter& writer) {
    int nBytes = writer.GetNumBytes();
    cASSERT(nBytes > 0);
    if (nBytes <= 0) return true;
    uint32_t draw = m_pRandom ? m_pRandom() : cRand();
    // At a drop rate of 25, a draw of 124 gives 24 and is dropped, 125 gives 25 and is sent. A
    // drop also returns true.
    if (static_cast<int>(draw % 100) >= m_nDropRate) return SendTo(address, writer);
    return true;
}

bool nwTransport::Receive(cBitStreamReader& reader, nwAddress& address, int& size) {
    address.Clear();
    size = 0;
    reader.SetOffset(0);
    return ReceiveFrom(reader, address, size);
}

void nwTransport::SetRandomSource(uint32_t (*draw)()) { m_pRandom = draw; }

nwTransport::CreateFunc nwTransport::s_pCreateForTest = nullptr;

void nwTransport::SetCreateFuncForTest(CreateFunc create) { s_pCreateForTest = create; }
