/*
 * Pins down how message types are registered and looked up by id, and how the message buffer hands
 * out its fixed space.
 */
#include "nwnetwork/nwmsg.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "common/logcapture.h"
#include "common/testmsgs.h"
#include "nwnetwork/nwmsgconnectionaccepted.h"

namespace {

TEST(MsgRegistry, RegistersOnceAndKeepsTheFirstOwnerOfAnId) {
    const nwMsgType* first = cTestMsg::MsgType();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(nwMsg::RegisterType(cTestMsg::TYPE_ID, 0, "cTestMsg", &nwMsg::New<cTestMsg>), first);
    EXPECT_EQ(nwMsg::FindType(cTestMsg::TYPE_ID), first);
    cLogCapture log;
    // A different name under a taken id gets the first record back and one assertion; the new name
    // and the flags of 1 are dropped.
    nwMsgType* again = nwMsg::RegisterType(cTestMsg::TYPE_ID, 1, "cOtherMsg", nullptr);
    EXPECT_EQ(again, first);
    ASSERT_EQ(log.Assertions().size(), 1u);
    EXPECT_EQ(log.Assertions()[0].msg, "nwMsg: TypeId [60:cOtherMsg] already in use by [cTestMsg]!");
    EXPECT_STREQ(first->GetName(), "cTestMsg");
    EXPECT_EQ(first->GetFlags(), 0);
}

TEST(MsgRegistry, LooksUpOnlyRegisteredIds) {
    EXPECT_EQ(nwMsg::FindType(0), nullptr);
    EXPECT_EQ(nwMsg::FindType(59), nullptr);
    EXPECT_EQ(nwMsg::FindType(1), nwMsgConnectionAccepted::MsgType());
    cLogCapture log;
    EXPECT_EQ(nwMsg::FindType(64), nullptr);
    EXPECT_TRUE(log.Asserted("nTypeId < MAX_TYPES"));
    // The base class reports a type with id 0 although a lookup of 0 finds nothing.
    nwMsg base;
    EXPECT_EQ(base.GetType()->GetTypeId(), 0);
    EXPECT_STREQ(base.GetType()->GetName(), "nwMsg");
}

TEST(MsgBuffer, HandsOutAlignedPiecesUntilFull) {
    nwMsgBuffer buffer;
    void* a = buffer.Alloc(1);
    void* b = buffer.Alloc(24);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(static_cast<uint8_t*>(b) - static_cast<uint8_t*>(a), 16);
    // Pieces are rounded up to 16 bytes: 1 takes 16 and 24 takes 32, so 48 are gone. The refused
    // request must use up nothing, or the exact fit after it would fail.
    EXPECT_EQ(buffer.Alloc(nwMsgBuffer::MSG_BUFFER_SIZE - 48 + 1), nullptr);
    EXPECT_NE(buffer.Alloc(nwMsgBuffer::MSG_BUFFER_SIZE - 48), nullptr);  // exactly full
    EXPECT_EQ(buffer.GetUsed(), nwMsgBuffer::MSG_BUFFER_SIZE);
    EXPECT_EQ(buffer.Alloc(1), nullptr);
    nwMsgBuffer whole;
    EXPECT_NE(whole.Alloc(nwMsgBuffer::MSG_BUFFER_SIZE), nullptr);
    EXPECT_EQ(nwMsgBuffer().Alloc(-1), nullptr);
}

}  // namespace
