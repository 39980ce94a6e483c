#pragma once
// The visitor that carries replicated state, for network state messages and save games. A
// replicate operation opens one group per part of its state, writes or reads that part's fields
// on the visitor's stream and closes the group; the operation code decides whether a group writes
// or reads its data, writes or checks a checksum byte, or forgets what a peer holds. Unchanged
// groups cost one presence bit; a change is sent three times to each connection.

#include <cstdint>

#include "ccore/cbitstream.h"
#include "gcgamecore/gcnet/gcreplicationgroup.h"
#include "nwnetwork/nwconfig.h"
#include "nwnetwork/nwconnectionhandle.h"

class gcReplication {
public:
    enum Op {
        RVOP_NET_WRITE = 0x101,
        RVOP_NET_WRITE_CRC = 0x201,
        RVOP_NET_CLEAR_CRC = 0x401,
        RVOP_NET_READ = 0x802,
        RVOP_NET_READ_CRC = 0x1002,
        RVOP_MEMCARD_WRITE = 0x2001,
        RVOP_MEMCARD_READ = 0x4002,
    };

    explicit gcReplication(int op);

    bool IsWriteOp() const { return (m_op & 0x1) != 0; }
    bool IsReadOp() const { return (m_op & 0x2) != 0; }
    bool IsNetOp() const { return (m_op & 0x1F00) != 0; }
    bool IsFullReplication() const { return m_bFull; }
    // True when the pass has a connection slot (0..2) for its bookkeeping. A network pass without
    // one (and, when writing, not full) treats every group as absent: its caller skips the message.
    bool HasSlot() const;
    int GetConnection() const { return m_nConnection; }

    // State or acknowledgement writes for the connection; the stream's write-valid flag is cleared
    // and set again by every group that stays.
    void InitNetWrite(cBitStreamWriter* stream, nwConnectionHandle connection, bool full, bool lowByte);
    void InitNetRead(cBitStreamReader* stream, nwConnectionHandle connection, bool full, bool lowByte);
    // The slot a clearing pass forgets.
    void SetConnection(int slot);
    // The save-game capture's writer (write-valid flag cleared) and the restore's reader.
    void SetOutStream(cBitStreamWriter* stream);
    void SetInStream(cBitStreamReader* stream);
    cBitStreamWriter* GetOutStream() const { return m_pOutStream; }
    cBitStreamReader* GetInStream() const { return m_pInStream; }

    // The writer for the group's fields, or null when the group is skipped (its presence bit 0).
    cBitStreamWriter* BeginWriteGroup(gcReplicationGroup* group, int nUpdateDelay) {
        return IsRecent(group, nUpdateDelay) ? SkipGroup() : BeginWriteGroupChecked(group, nUpdateDelay);
    }
    // Keeps or drops what the group wrote and records its checksum for the connection. A network
    // group's checksum is the stream's running CRC over the group's bits: bits written while the
    // group's writer has the CRC switched off (cBitStreamWriter::EnableCRC) are left out of it,
    // for state that may differ between peers without being resent.
    void EndWriteGroup();
    // The reader for the group's fields, or null when the group is absent.
    cBitStreamReader* BeginReadGroup(gcReplicationGroup* group);
    void EndReadGroup();
    // Runs the object's replicate operation with this visitor; nothing for null.
    template <class T>
    void Replicate(T* object) {
        if (object) object->Replicate(*this);
    }

    // The game's replication counter, advanced once per replication step; groups compare its low
    // byte modulo 256. A visitor reads it when made.
    static uint16_t GetCounter();
    static void SetCounter(uint16_t counter);

private:
    // A state pass over a group whose checksum the connection holds and that was written within
    // the update delay: the common case, which costs only its 0 bit. Every condition that
    // BeginWriteGroupChecked asserts holds here.
    bool IsRecent(const gcReplicationGroup* group, int nUpdateDelay) const {
        const int c = m_nSkipSlot;
        if (c < 0 || !group || m_pCurGroup) return false;
        return group->m_nCrcs[c] != 0 && static_cast<uint8_t>(m_nNow - group->m_nStamps[c]) < nUpdateDelay &&
               nUpdateDelay < 127;
    }
    cBitStreamWriter* SkipGroup() {
        m_pOutStream->TransferBool(false);
        return nullptr;
    }
    cBitStreamWriter* BeginWriteGroupChecked(gcReplicationGroup* group, int nUpdateDelay);
    bool ShouldWrite(gcReplicationGroup* group, int nUpdateDelay, uint8_t now);
    void EndStateGroup(gcReplicationGroup* group, uint16_t crc, int at);

    int m_op;
    cBitStreamWriter* m_pOutStream = nullptr;
    cBitStreamReader* m_pInStream = nullptr;
    int m_nStreamOffset = -1;
    // The stream's own running CRC while a network group takes its checksum over it.
    cBitStreamWriter::cCRCState m_streamCRC = {};
    int m_nConnection = -1;
    gcReplicationGroup* m_pCurGroup = nullptr;
    // The connection slot while the pass is a state write (not full) with a stream and a slot, the
    // passes whose recent groups take the inline skip; -1 otherwise.
    int m_nSkipSlot = -1;
    bool m_bFull = true;
    bool m_bLowByte = true;
    // The counter's low byte when the pass began.
    uint8_t m_nNow;
};
