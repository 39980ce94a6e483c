/*
 * Writes and reads groups of replicated state, each led by a presence bit, and keeps a checksum,
 * stamp and repeat count per connection that decide what is sent. A pass is built for one
 * operation, gets its stream or connection from the matching setup method, then brackets each
 * group in Begin and End calls, which must not nest. A state write emits the group first and takes
 * it back if its checksum is unchanged. A checksum write sends one byte instead of the data, and a
 * reader that finds a mismatch clears its checksum, so that its next state write sends the group
 * again.
 */
#include "gcgamecore/gcnet/gcreplication.h"

#include <algorithm>

#include "ccore/cassert.h"
#include "ccore/cbitstream.h"
#include "gcgamecore/gcnet/gcreplicationgroup.h"
#include "nwnetwork/nwconfig.h"
#include "nwnetwork/nwconnection.h"

namespace {

uint16_t s_nCounter = 0;

// Steps since a stamp, modulo 256.
int Since(uint8_t now, uint8_t stamp) { return static_cast<uint8_t>(now - stamp); }

// A handle that does not resolve gives -1, which HasSlot rejects before any per-connection array
// is indexed.
int SlotOf(nwConnectionHandle connection) {
    return nwConnection::FromHandle(connection) ? connection.GetConnectionIndex() : -1;
}

}  // namespace

uint16_t gcReplication::GetCounter() { return s_nCounter; }
void gcReplication::SetCounter(uint16_t counter) { s_nCounter = counter; }

// Only the low byte is kept, so counter 0x0105 gives 5. The whole pass uses this one value, even
// if the counter moves meanwhile.
gcReplication::gcReplication(int op) : m_op(op), m_nNow(static_cast<uint8_t>(s_nCounter)) {}

bool gcReplication::HasSlot() const { return m_nConnection >= 0 && m_nConnection < NWCFG_MAX_CONNECTIONS; }

void gcReplication::InitNetWrite(cBitStreamWriter* stream, nwConnectionHandle connection, bool full,
                                 bool lowByte) {
    cASSERT(m_op == RVOP_NET_WRITE || m_op == RVOP_NET_WRITE_CRC);
    m_pOutStream = stream;
    // The flag starts false and is raised when a network group leaves content behind, which tells
    // an empty pass from a useful one.
    if (stream) stream->SetUserFlag(false);
    m_nConnection = SlotOf(connection);
    m_bFull = full;
    m_bLowByte = lowByte;
    m_nSkipSlot = (m_op == RVOP_NET_WRITE && !full && stream && HasSlot()) ? m_nConnection : -1;
}

void gcReplication::InitNetRead(cBitStreamReader* stream, nwConnectionHandle connection, bool full,
                                bool lowByte) {
    cASSERT(m_op == RVOP_NET_READ || m_op == RVOP_NET_READ_CRC);
    m_pInStream = stream;
    m_nConnection = SlotOf(connection);
    m_bFull = full;
    m_bLowByte = lowByte;
}

void gcReplication::SetConnection(int slot) {
    cASSERT(m_op == RVOP_NET_CLEAR_CRC);
    m_nConnection = slot;
}

void gcReplication::SetOutStream(cBitStreamWriter* stream) {
    cASSERT(m_op == RVOP_MEMCARD_WRITE);
    m_pOutStream = stream;
    if (stream) stream->SetUserFlag(false);
}

void gcReplication::SetInStream(cBitStreamReader* stream) {
    cASSERT(m_op == RVOP_MEMCARD_READ);
    m_pInStream = stream;
}

bool gcReplication::ShouldWrite(gcReplicationGroup* group, int nUpdateDelay, uint8_t now) {
    const int c = m_nConnection;
    if (m_op == RVOP_MEMCARD_WRITE) return true;
    if (m_op == RVOP_NET_WRITE && m_bFull) return true;
    // A pass whose connection went away has no bookkeeping to use: the group is absent.
    if (!group || !HasSlot()) return false;
    if (m_op == RVOP_NET_WRITE_CRC) {
        // Ages survive the wrap: at step 5 a stamp of 250 is 11 steps old and waits, while a stamp
        // of 230 is 31 steps old and is due.
        bool w = Since(now, group->m_nStamps[c]) > 30;
        if (w) group->m_nStamps[c] = now;
        return w;
    }
    // A zero checksum means nothing is held for this connection, so the group is due at once
    // whatever the delay.
    if (group->m_nCrcs[c] == 0) return true;
    if (Since(now, group->m_nStamps[c]) < nUpdateDelay) return false;
    const int l = group->m_nLastConnection < NWCFG_MAX_CONNECTIONS ? group->m_nLastConnection : c;
    // If the last connection was handled at this same step and its checksum equals ours, the group
    // has not changed for us either, and writing it just to take it back is avoided. Pending
    // repeats override this.
    return !(group->m_nStamps[l] == now && group->m_nCrcs[l] == group->m_nCrcs[c] &&
             group->m_nRepeats[c] < 1);
}

cBitStreamWriter* gcReplication::BeginWriteGroupChecked(gcReplicationGroup* group, int nUpdateDelay) {
    cASSERT(m_pCurGroup == nullptr);
    cASSERT(IsWriteOp() || (m_op == RVOP_NET_CLEAR_CRC));
    cASSERT(!IsNetOp() || group != nullptr);
    cASSERT(nUpdateDelay < 127);
    if (m_op == RVOP_NET_CLEAR_CRC) {
        cASSERT(m_nConnection >= 0 && m_nConnection < NWCFG_MAX_CONNECTIONS);
        if (group && HasSlot()) {
            // Zeroing the checksum makes the next state write treat the group as due. No stream is
            // involved, so the caller gets null and writes nothing.
            group->m_nCrcs[m_nConnection] = 0;
            group->m_nStamps[m_nConnection] = 0;
        }
        return nullptr;
    }
    cASSERT(m_pOutStream != nullptr);
    if (!m_pOutStream || !IsWriteOp()) return nullptr;
    bool w = ShouldWrite(group, nUpdateDelay, m_nNow);
    cASSERT(m_nStreamOffset < 0);
    // The presence bit is written for absent groups too; the reader consumes one per group and
    // would lose its place without it.
    m_pOutStream->TransferBool(w);
    if (!w) return nullptr;
    m_pCurGroup = group;
    // The group's checksum is taken over the bits from here to EndWriteGroup.
    m_nStreamOffset = m_pOutStream->GetOffset();
    if (m_op == RVOP_NET_WRITE_CRC || m_op == RVOP_NET_WRITE) {
        // Starting from zero makes the group's checksum independent of the bits before it.
        // EndWriteGroup puts the stream's running value back.
        m_streamCRC = m_pOutStream->SaveCRC();
        m_pOutStream->StartCRC(0);
    }
    return m_pOutStream;
}

void gcReplication::EndStateGroup(gcReplicationGroup* group, uint16_t crc, int at) {
    const int c = HasSlot() && group ? m_nConnection : -1;
    // A change is sent three times in all: the first pass stores the checksum and sets the repeats
    // to 2, the next two passes lower them to 1 and 0, and the fourth takes the unchanged group
    // back.
    bool stays = m_bFull || (c >= 0 && (group->m_nRepeats[c] > 0 || crc != group->m_nCrcs[c]));
    if (stays) {
        if (c >= 0) {
            if (crc == group->m_nCrcs[c]) {
                group->m_nRepeats[c] = static_cast<int8_t>(std::max(group->m_nRepeats[c] - 1, 0));
            } else {
                group->m_nCrcs[c] = crc;
                group->m_nRepeats[c] = 2;
            }
            if (m_bFull) group->m_nRepeats[c] = 0;
        }
        m_pOutStream->SetUserFlag(true);
    } else {
        // The presence bit sits just before the data: for data starting at bit 41 it is bit 40,
        // which is rewritten as false, so the next group starts at bit 41.
        m_pOutStream->SetOffset(at - 1);
        m_pOutStream->TransferBool(false);
    }
    if (c >= 0) {
        // The stamp is set even when the group was taken back, so the update delay runs from the
        // last comparison, not the last send.
        group->m_nStamps[c] = m_nNow;
        group->m_nLastConnection = static_cast<uint8_t>(c);
    }
}

void gcReplication::EndWriteGroup() {
    gcReplicationGroup* group = m_pCurGroup;
    int at = m_nStreamOffset;
    m_pCurGroup = nullptr;
    m_nStreamOffset = -1;
    // A negative offset means that no group was opened, so the stream stays untouched.
    if (!m_pOutStream || at < 0) return;
    cBitStreamWriter& stream = *m_pOutStream;
    // Only the network passes compare checksums; a save-game capture keeps its bits as written.
    if (m_op != RVOP_NET_WRITE_CRC && m_op != RVOP_NET_WRITE) return;
    uint16_t crc = static_cast<uint16_t>(stream.GetCRC() & 0xFFFF);
    if (m_op == RVOP_NET_WRITE_CRC) {
        if (crc != 0) {
            // The data goes; its presence bit stays, followed by one byte of the checksum.
            stream.SetOffset(at);
            // Of checksum 0x12AB either AB or 12 goes out. The reader must use the same choice of
            // byte, or it compares the wrong half.
            stream.TransferU(m_bLowByte ? (crc & 0xFFu) : (crc >> 8), 8, true);
            stream.SetUserFlag(true);
        } else {
            stream.SetOffset(at - 1);
            stream.TransferBool(false);
        }
    } else if (m_op == RVOP_NET_WRITE) {
        EndStateGroup(group, crc, at);
    }
    stream.RestoreCRC(m_streamCRC);
}

cBitStreamReader* gcReplication::BeginReadGroup(gcReplicationGroup* group) {
    cASSERT(m_pCurGroup == nullptr);
    cASSERT(IsReadOp());
    cASSERT(m_pInStream != nullptr);
    if (!m_pInStream || !IsReadOp() || !m_pInStream->ReadBool()) return nullptr;
    const int c = m_nConnection;
    if (m_op == RVOP_NET_READ_CRC) {
        // The byte is read before the slot is checked, so the stream stays aligned even when the
        // result cannot be used.
        uint32_t byte = m_pInStream->ReadU(8, true) & 0xFF;
        if (!group || !HasSlot()) return nullptr;
        uint16_t held = group->m_nCrcs[c];
        // The received byte replaces its half of the held checksum. With 0x12AB held, a low byte
        // of AC gives 0x12AC; the two differ, so the held one is cleared.
        uint16_t expected = m_bLowByte ? static_cast<uint16_t>((held & 0xFF00u) | byte)
                                       : static_cast<uint16_t>((held & 0x00FFu) | (byte << 8));
        if (expected != held) group->m_nCrcs[c] = 0;
        return nullptr;
    }
    if (m_op == RVOP_NET_READ) {
        if (!HasSlot()) return nullptr;
        if (group) group->m_nStamps[c] = m_nNow;
    }
    m_pCurGroup = group;
    return m_pInStream;
}

void gcReplication::EndReadGroup() { m_pCurGroup = nullptr; }
