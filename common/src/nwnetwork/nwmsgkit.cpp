/*
 * Writes and reads the variable-length fields of messages: a length, then the characters or bytes.
 * The reader compares each claimed length with the bits that are left and with the caller's
 * capacity, keeps what fits and steps over the rest, so the next field still starts in the right
 * place. A body that ends too early clears m_bWhole, which nwMsgKitDropBody then reports.
 */
#include "nwnetwork/nwmsgkit.h"

#include <algorithm>
#include <cstring>

#include "ccore/clog.h"

namespace {

// Characters of a text before its terminator, at most size - 1 (and the field's 65,535).
template <class C>
int TextLength(const C* text, int size) {
    // Lengths travel in 16 bits; without this bound a longer text would not fit its length field.
    const int limit = std::min(size - 1, 0xFFFF);
    int length = 0;
    if (text)
        while (length < limit && text[length]) ++length;
    return length;
}

}  // namespace

void nwMsgFieldWriter::Text(const char*, const char* text, int size) {
    const int length = TextLength(text, size);
    m_stream.TransferU(static_cast<uint32_t>(length), 16, true);
    // The terminator is not sent; ReadText puts it back.
    if (length) m_stream.WriteBits(text, length * 8);
}

void nwMsgFieldWriter::WideText(const char*, const char16_t* text, int capacity) {
    const int length = TextLength(text, capacity);
    m_stream.TransferU(static_cast<uint32_t>(length), 16, true);
    cBitStreamWriter::cRun run(m_stream);
    for (int i = 0; i < length; ++i) run.TransferU(text[i], 16);
}

void nwMsgFieldWriter::Bytes(const char* name, const uint8_t* data, const uint16_t& size, int sizeBits,
                             int max) {
    if (!Check(name, size, {0, max})) return;
    m_stream.TransferU(size, sizeBits, true);
    m_stream.WriteBytes(size, data);
}

int nwMsgFieldReader::Present(int claimed, int unitBits) {
    // With 10 characters claimed, 8 bits each and 35 bits left, 4 are present and the body is
    // marked incomplete.
    const int present = std::min(claimed, m_stream.GetBitsLeft() / unitBits);
    if (present < claimed) m_bWhole = false;
    return present;
}

// Returns how many claimed characters were lost. With 10 claimed and present and a capacity of 8,
// 7 are kept, 3 are skipped, the terminator goes to index 7 and the result is 3.
template <typename CHAR>
int nwMsgFieldReader::ReadText(CHAR* text, int capacity) {
    constexpr int BITS = static_cast<int>(sizeof(CHAR)) * 8;
    const int claimed = static_cast<int>(m_stream.ReadU(16, true));
    const int present = Present(claimed, BITS);
    const int kept = std::max(0, std::min(present, capacity - 1));
    for (int i = 0; i < kept; ++i) text[i] = static_cast<CHAR>(m_stream.ReadU(BITS));
    // Past an underrun the cursor lies beyond the body: it moves only over characters there.
    if (present > kept) m_stream.SetOffset(m_stream.GetOffset() + (present - kept) * BITS);
    if (capacity > 0) text[kept] = 0;
    return claimed - kept;
}

void nwMsgFieldReader::Text(const char*, char* text, int size) { m_bTextCut = ReadText(text, size) > 0; }

void nwMsgFieldReader::WideText(const char*, char16_t* text, int capacity) { ReadText(text, capacity); }

void nwMsgFieldReader::Bytes(const char*, uint8_t* data, uint16_t& size, int sizeBits, int max) {
    const int claimed = static_cast<int>(m_stream.ReadU(sizeBits, true));
    // Moves to the next byte boundary, bit 13 to 16 for example, where the bytes begin. The min
    // keeps the cursor from passing the body's end.
    m_stream.SetOffset(std::min((m_stream.GetOffset() + 7) & ~7, m_stream.GetBufferSize() * 8));
    const int present = Present(claimed, 8);
    const int kept = std::min(present, max);
    m_stream.ReadBytes(kept, data);
    m_stream.SetOffset(m_stream.GetOffset() + (present - kept) * 8);
    size = static_cast<uint16_t>(kept);
}

void nwMsgKitDropBody(cBitStreamReader& stream, const char* typeName, const nwMsgFieldReader& fields) {
    if (!fields.IsWhole())
        cLogWarning("%s: the body ends inside its fields; message ignored", typeName);
    else
        cLogWarning("%s: %s out of range [%lli]; message ignored", typeName, fields.GetRefusedField(),
                    static_cast<long long>(fields.GetRefusedValue()));
    nwMsgKitSkipBody(stream);
}
