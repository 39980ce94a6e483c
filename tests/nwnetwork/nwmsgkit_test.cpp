/*
 * Checks how message fields behave when a size or value on the wire does not fit: text and blocks
 * that claim more than can be taken, and a number outside its range.
 */
#include "nwnetwork/nwmsgkit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "common/logcapture.h"

namespace {

// Never registered: its record is not looked up.
class cRangedMsg : public nwMsgKit<cRangedMsg, 61> {
public:
    static constexpr const char* TYPE_NAME = "cRangedMsg";
    template <class V>
    void Fields(V& v) {
        // Eight bits could carry up to 255, but only 0 to 9 is accepted.
        v.U("count", m_nCount, 8, false, {0, 9});
    }
    void Handle(nwSocketHandle, const nwAddress&, nwConnectionHandle) { m_bHandled = true; }
    uint32_t m_nCount = 0;
    bool m_bHandled = false;
};

TEST(MsgKit, ClaimedCountsReadOnlyWhatTheBodyHolds) {
    uint8_t body[600] = {};
    cBitStreamWriter out(body, sizeof(body));
    // Claims 65535 characters with only three behind it. The reader must stop at what is there and
    // flag the cut without running past the end.
    out.TransferU(65535, 16, true);
    out.WriteBits("abc", 24);
    cBitStreamReader text(body, out.GetNumBytes());
    nwMsgFieldReader texts(text);
    char name[20] = "x";
    texts.Text("name", name, sizeof(name));
    EXPECT_STREQ(name, "abc");
    EXPECT_TRUE(texts.WasTextCut());
    EXPECT_FALSE(texts.IsWhole());
    EXPECT_FALSE(text.IsUnderrun());

    cBitStreamReader wide(body, out.GetNumBytes());
    nwMsgFieldReader wides(wide);
    char16_t line[8] = u"x";
    wides.WideText("text", line, 8);
    EXPECT_EQ(std::u16string(line).size(), 1u);  // 24 bits hold one character
    EXPECT_FALSE(wides.IsWhole());

    // A block above its max keeps the max and reads the rest past.
    const uint8_t sent[520] = {};
    cBitStreamWriter blockOut(body, sizeof(body));
    blockOut.TransferU(520, 10, true);
    blockOut.WriteBytes(520, sent);
    cBitStreamReader block(body, blockOut.GetNumBytes());
    nwMsgFieldReader blocks(block);
    uint8_t data[512];
    uint16_t size = 0;
    blocks.Bytes("data", data, size, 10, 512);
    EXPECT_EQ(size, 512);
    EXPECT_TRUE(blocks.IsWhole());
    // The 8 bytes over 512 were consumed as well, so a field after the block would start at the
    // right bit.
    EXPECT_EQ(block.GetBitsLeft(), 0);
}

TEST(MsgKit, AFieldOutOfRangeIsNotSentAndIsDroppedWhenRead) {
    cRangedMsg message;
    message.m_nCount = 12;
    uint8_t body[4] = {};
    cBitStreamWriter out(body, sizeof(body));
    // Set beforehand so that its clearing shows that Write rejected the 12.
    out.SetUserFlag(true);
    message.Write(out, nwSocketHandle(), nwAddress(), nwConnectionHandle());
    EXPECT_FALSE(out.GetUserFlag());

    cLogCapture log;
    // The 12 still reached the body, since the read below finds and logs it.
    cBitStreamReader in(body, 2);
    cRangedMsg read;
    read.Read(in, nwSocketHandle(), nwAddress(), nwConnectionHandle());
    EXPECT_FALSE(read.m_bHandled);
    EXPECT_TRUE(log.Contains("cRangedMsg: count out of range [12]; message ignored"));
    EXPECT_EQ(in.GetBitsLeft(), 0);
}

}  // namespace
