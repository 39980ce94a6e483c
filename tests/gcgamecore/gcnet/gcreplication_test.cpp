/*
 * Checks which replication groups go into a message and what the two ends remember about them. A
 * cTestState is run through gcReplication in state, acknowledgement, clear and save-game passes;
 * Write captures the bits of a pass, Presence decodes which groups it holds, and Read feeds it to
 * a second state that plays the other end. The passes share the static step counter, which Write
 * advances and Read leaves alone, while checksums and repeat counts live in each state's groups,
 * by connection slot.
 */
#include "gcgamecore/gcnet/gcreplication.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ccore/cbitstream.h"
#include "ccore/ccrc32.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcnet/gcreplicationgroup.h"
#include "nwnetwork/connectionfixture.h"
#include "nwnetwork/nwmsgbuffer.h"

namespace {

// An object with a few groups of one 32-bit field each; empty groups write no bits at all.
struct cTestState {
    static constexpr int N = 4;
    gcReplicationGroup m_groups[N];
    uint32_t m_values[N] = {10, 20, 30, 40};
    // Not sent in the stream, so writer and reader must hold the same flags, or the reader loses
    // its place.
    bool m_bEmpty[N] = {};
    int m_nDelay = 1;

    // One function serves both directions. The stream carries no group index, so groups must be
    // visited in the same order when writing and reading.
    void Replicate(gcReplication& r) {
        for (int i = 0; i < N; ++i) {
            if (r.IsWriteOp()) {
                // A null writer means the group is left out of this pass, and EndWriteGroup is
                // then not called. An empty group still goes through both calls.
                if (cBitStreamWriter* w = r.BeginWriteGroup(&m_groups[i], m_nDelay)) {
                    if (!m_bEmpty[i]) w->TransferU(m_values[i], 32);
                    r.EndWriteGroup();
                }
            } else if (cBitStreamReader* rd = r.BeginReadGroup(&m_groups[i])) {
                // Reached just when the group is present; an absent one keeps its old value.
                if (!m_bEmpty[i]) m_values[i] = rd->ReadU(32);
                r.EndReadGroup();
            }
        }
    }
};

// The result of one write pass: its bytes, the exact length in bits, and the writer's user flag,
// which the tests expect to be set when at least one group was written.
struct cPass {
    std::vector<uint8_t> m_bytes;
    int m_nBits;
    bool m_bValid;
};

class ReplicationTest : public cConnectionFixture {
protected:
    void SetUp() override {
        cConnectionFixture::SetUp();
        Connect();
        // The counter is static and outlives a test; a fixed start makes the steps predictable,
        // the first default Write running at 101.
        gcReplication::SetCounter(100);
    }
    // The server's handle for its connection to the client: used to send state and to read
    // acknowledgements. ToServer is the client's end of the same link.
    nwConnectionHandle ToClient() { return ServerSide()->GetHandle(); }
    nwConnectionHandle ToServer() { return m_hConnection; }

    // One replication step: the counter moves on, then a pass of the operation over the state.
    cPass Write(cTestState& state, int op, nwConnectionHandle to, bool full = false, bool lowByte = true,
                int advance = 1) {
        gcReplication::SetCounter(static_cast<uint16_t>(gcReplication::GetCounter() + advance));
        // Ample room: four full groups take 4 * 33 = 132 bits, or 17 bytes.
        uint8_t buffer[256] = {};
        cBitStreamWriter writer(buffer, sizeof(buffer));
        gcReplication r(op);
        r.InitNetWrite(&writer, to, full, lowByte);
        r.Replicate(&state);
        return {std::vector<uint8_t>(buffer, buffer + writer.GetNumBytes()), writer.GetOffset(),
                writer.GetUserFlag()};
    }
    // Presence bit of each group of a state pass.
    std::vector<int> Presence(const cPass& pass, const cTestState& state) {
        cBitStreamReader r(pass.m_bytes.data(), static_cast<int>(pass.m_bytes.size()));
        std::vector<int> out;
        for (int i = 0; i < cTestState::N; ++i) {
            out.push_back(r.ReadBool());
            // The value has to be skipped to reach the next presence bit. This fits state passes
            // alone, as an acknowledgement carries a compact byte here instead.
            if (out.back() && !state.m_bEmpty[i]) r.ReadU(32);
        }
        return out;
    }
    void Read(cTestState& state, int op, const cPass& pass, nwConnectionHandle from, bool lowByte = true) {
        cBitStreamReader reader(pass.m_bytes.data(), static_cast<int>(pass.m_bytes.size()));
        gcReplication r(op);
        r.InitNetRead(&reader, from, false, lowByte);
        r.Replicate(&state);
    }
};

using V = std::vector<int>;

TEST_F(ReplicationTest, AChangeGoesThreeTimesThenAnUnchangedGroupCostsOneBit) {
    cTestState a;
    for (V expect : {V{1, 1, 1, 1}, V{1, 1, 1, 1}, V{1, 1, 1, 1}, V{0, 0, 0, 0}, V{0, 0, 0, 0}}) {
        cPass pass = Write(a, gcReplication::RVOP_NET_WRITE, ToClient());
        EXPECT_EQ(Presence(pass, a), expect);
        EXPECT_EQ(pass.m_bValid, expect[0] == 1);
    }
    EXPECT_EQ(Write(a, gcReplication::RVOP_NET_WRITE, ToClient()).m_nBits, cTestState::N);
    // Only group 2 now differs from what was sent, so it alone starts a new round of three sends.
    a.m_values[2] = 31;
    for (V expect : {V{0, 0, 1, 0}, V{0, 0, 1, 0}, V{0, 0, 1, 0}, V{0, 0, 0, 0}})
        EXPECT_EQ(Presence(Write(a, gcReplication::RVOP_NET_WRITE, ToClient()), a), expect);
}

TEST_F(ReplicationTest, AfterAClearEveryGroupIsWrittenAndAFullWriteLeavesNoRepeats) {
    cTestState a;
    // Uses up the three sends, so without the clear below the next pass would be all zeros.
    for (int i = 0; i < 3; ++i) Write(a, gcReplication::RVOP_NET_WRITE, ToClient());
    gcReplication clear(gcReplication::RVOP_NET_CLEAR_CRC);
    clear.SetConnection(0);
    clear.Replicate(&a);
    EXPECT_EQ(Presence(Write(a, gcReplication::RVOP_NET_WRITE, ToClient()), a), (V{1, 1, 1, 1}));
    a.m_values[0] = 11;
    // Groups 1 to 3 are unchanged and still go, because the pass is full. It also drops the
    // repeats left over from the write before, so even the changed group 0 is not sent again.
    EXPECT_EQ(Presence(Write(a, gcReplication::RVOP_NET_WRITE, ToClient(), true), a), (V{1, 1, 1, 1}));
    for (const gcReplicationGroup& g : a.m_groups) EXPECT_EQ(g.m_nRepeats[0], 0);
    EXPECT_EQ(Presence(Write(a, gcReplication::RVOP_NET_WRITE, ToClient()), a), (V{0, 0, 0, 0}));
}

TEST_F(ReplicationTest, AcknowledgementCycleConfirmsOrResendsAGroup) {
    cTestState a, b;
    a.m_values[1] = 77;
    cPass state;
    for (int i = 0; i < 3; ++i) {
        state = Write(a, gcReplication::RVOP_NET_WRITE, ToClient());
        Read(b, gcReplication::RVOP_NET_READ, state, ToServer());
    }
    EXPECT_EQ(b.m_values[1], 77u);
    // Within 30 steps of its receipt a group is not acknowledged; after them, one byte each.
    EXPECT_FALSE(Write(b, gcReplication::RVOP_NET_WRITE_CRC, ToServer(), false, true, 30).m_bValid);
    // The states arrived at steps 101, 102 and 103. The attempt above ran at 133, exactly 30 after
    // the last receipt; this one runs at 134, the first step past the wait.
    cPass ack = Write(b, gcReplication::RVOP_NET_WRITE_CRC, ToServer(), false, true, 1);
    EXPECT_TRUE(ack.m_bValid);
    EXPECT_LE(ack.m_nBits, 4 * (1 + 9));  // a presence bit and a compact byte per group
    Read(a, gcReplication::RVOP_NET_READ_CRC, ack, ToClient());
    EXPECT_EQ(Presence(Write(a, gcReplication::RVOP_NET_WRITE, ToClient()), a), (V{0, 0, 0, 0}));
    // B differs in group 3: its byte does not match, and A's next state message carries it.
    b.m_values[3] = 41;
    ack = Write(b, gcReplication::RVOP_NET_WRITE_CRC, ToServer(), false, true, 31);
    Read(a, gcReplication::RVOP_NET_READ_CRC, ack, ToClient());
    // The mismatch cleared the checksum A keeps for this slot, so the group counts as unsent,
    // while group 2 matched and kept its own. A then resends its own value 40, not B's 41.
    EXPECT_EQ(a.m_groups[3].m_nCrcs[0], 0);
    EXPECT_NE(a.m_groups[2].m_nCrcs[0], 0);
    EXPECT_EQ(Presence(Write(a, gcReplication::RVOP_NET_WRITE, ToClient()), a), (V{0, 0, 0, 1}));
}

TEST_F(ReplicationTest, AChecksumOfZeroIsNeverAcknowledged) {
    cTestState b;
    b.m_bEmpty[0] = b.m_bEmpty[2] = true;  // no bits: a checksum of 0
    // The first false asks for a partial pass, the second for the high byte of the checksum in
    // place of the low one.
    cPass ack = Write(b, gcReplication::RVOP_NET_WRITE_CRC, ToServer(), false, false, 40);
    cBitStreamReader r(ack.m_bytes.data(), static_cast<int>(ack.m_bytes.size()));
    std::vector<int> present;
    for (int i = 0; i < cTestState::N; ++i) {
        present.push_back(r.ReadBool());
        if (!present.back()) continue;
        // The expected checksum is the low 16 bits of the CRC over the group's 32 bits; shifting
        // by 8 leaves the byte that was sent.
        uint32_t crc = cCrc32Bits(&b.m_values[i], 0, 32, 0) & 0xFFFF;
        EXPECT_EQ(r.ReadU(8, true), crc >> 8) << i;  // the high byte, as asked
    }
    EXPECT_EQ(present, (V{0, 1, 0, 1}));
}

TEST_F(ReplicationTest, StampsCompareModulo256AndTheUpdateDelayHolds) {
    cTestState a;
    a.m_nDelay = 30;
    // Close to the wrap, so the first write is stamped 250 and the later ones fall in the next
    // round of 256.
    gcReplication::SetCounter(249);
    EXPECT_EQ(Presence(Write(a, gcReplication::RVOP_NET_WRITE, ToClient()), a), (V{1, 1, 1, 1}));  // at 250
    // Step 260 is 4 modulo 256, and 4 - 250 modulo 256 gives 10 steps elapsed; a plain comparison
    // of 4 with 250 would get this wrong.
    EXPECT_EQ(Presence(Write(a, gcReplication::RVOP_NET_WRITE, ToClient(), false, true, 10), a),
              (V{0, 0, 0, 0}));
    // Step 279 is 23 modulo 256: 29 steps elapsed, one short of the delay.
    EXPECT_EQ(Presence(Write(a, gcReplication::RVOP_NET_WRITE, ToClient(), false, true, 19), a),
              (V{0, 0, 0, 0}));
    // 30 steps after 250 is 24 of the next round: the first repeat goes.
    EXPECT_EQ(Presence(Write(a, gcReplication::RVOP_NET_WRITE, ToClient(), false, true, 1), a),
              (V{1, 1, 1, 1}));
    EXPECT_EQ(gcReplication::GetCounter() & 0xFF, 24);
}

TEST_F(ReplicationTest, SaveGameCaptureWritesEveryGroupAndTouchesNoBookkeeping) {
    cTestState a;
    // After three sends an ordinary write would leave out all the groups, so a capture that holds
    // them all shows that it does not go by the checksums.
    for (int i = 0; i < 3; ++i) Write(a, gcReplication::RVOP_NET_WRITE, ToClient());
    gcReplicationGroup before[cTestState::N];
    std::memcpy(before, a.m_groups, sizeof(before));
    uint8_t buffer[64] = {};
    cBitStreamWriter writer(buffer, sizeof(buffer));
    gcReplication capture(gcReplication::RVOP_MEMCARD_WRITE);
    capture.SetOutStream(&writer);
    capture.Replicate(&a);
    // Each group costs one presence bit and 32 bits of value, 132 in total.
    EXPECT_EQ(writer.GetOffset(), cTestState::N * 33);
    EXPECT_EQ(std::memcmp(before, a.m_groups, sizeof(before)), 0);
    cTestState restored;
    // Zeroed so that the defaults, which equal the values in a, cannot make the final comparison
    // pass by themselves.
    for (uint32_t& v : restored.m_values) v = 0;
    cBitStreamReader reader(buffer, writer.GetNumBytes());
    gcReplication restore(gcReplication::RVOP_MEMCARD_READ);
    restore.SetInStream(&reader);
    restore.Replicate(&restored);
    EXPECT_EQ(std::memcmp(restored.m_values, a.m_values, sizeof(a.m_values)), 0);
}

TEST_F(ReplicationTest, APassWithoutAConnectionSlotFindsEveryGroupAbsent) {
    cTestState a;
    // One bit away from the live handle, so it is not null and yet matches no connection slot.
    nwConnectionHandle gone(ToClient().GetValue() ^ 0x00020000u);
    for (nwConnectionHandle h : {nwConnectionHandle(), gone}) {
        cPass pass = Write(a, gcReplication::RVOP_NET_WRITE, h);
        EXPECT_EQ(Presence(pass, a), (V{0, 0, 0, 0}));
        EXPECT_FALSE(pass.m_bValid);
        // An acknowledgement pass also writes its four absent bits, so the stream keeps its shape
        // for a reader.
        EXPECT_EQ(Write(a, gcReplication::RVOP_NET_WRITE_CRC, h, false, true, 40).m_nBits, cTestState::N);
        // A full pass needs no slot.
        EXPECT_EQ(Presence(Write(a, gcReplication::RVOP_NET_WRITE, h, true), a), (V{1, 1, 1, 1}));
        cTestState b;
        Read(b, gcReplication::RVOP_NET_READ, pass, h);
        // Neither the partial nor the full pass recorded a checksum, so the second handle starts
        // from the same bookkeeping as the first.
        for (const gcReplicationGroup& g : a.m_groups) EXPECT_EQ(g.m_nCrcs[0], 0);
    }
}

TEST(NetGame, SinglePlayerAnswers) {
    EXPECT_FALSE(gcNetGame::IsNetGame());
    EXPECT_TRUE(gcNetGame::IsServer());
    EXPECT_FALSE(gcNetGame::IsClient());
    EXPECT_TRUE(gcNetGame::IsServerOrCinematic());
    EXPECT_FALSE(gcNetGame::IsLockStep());
    EXPECT_EQ(gcNetGame::GetNumConnections(), 0);
    nwMsgBuffer buffer;
    // The first call takes 1400 bytes of the buffer; the next, on the same buffer, gets null even
    // for a single byte, so callers must check the result.
    EXPECT_NE(gcNetGame::AllocMessage(1400, buffer), nullptr);
    EXPECT_EQ(gcNetGame::AllocMessage(1, buffer), nullptr);
}

}  // namespace
