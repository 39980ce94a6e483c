#include "nwnetwork/nwmsgkit.h"

#include <algorithm>
#include <cstring>

void nwMsgFieldWriter::Text(char* text, int size) {
    int length = static_cast<int>(strnlen(text, static_cast<size_t>(size > 0 ? size - 1 : 0)));
    Keep(m_stream.TransferU(static_cast<uint32_t>(length), 16, true));
    for (int i = 0; i < length; ++i) Keep(m_stream.TransferU(static_cast<uint8_t>(text[i]), 8));
}

void nwMsgFieldWriter::Bytes(uint8_t* data, uint16_t& size, int sizeBits, int max) {
    if (size > max) {
        m_bOk = false;
        return;
    }
    Keep(m_stream.TransferU(size, sizeBits, true));
    Keep(m_stream.WriteBytes(size, data));
}

void nwMsgFieldReader::Text(char* text, int size) {
    int claimed = static_cast<int>(m_stream.ReadU(16, true));
    int present = std::min(claimed, BytesLeft());
    if (present < claimed) m_bWhole = false;
    int kept = 0;
    for (int i = 0; i < present; ++i) {
        char c = static_cast<char>(m_stream.ReadU(8));
        if (kept < size - 1) text[kept++] = c;
    }
    if (size > 0) text[kept] = 0;
}

void nwMsgFieldReader::Bytes(uint8_t* data, uint16_t& size, int sizeBits, int max) {
    int claimed = static_cast<int>(m_stream.ReadU(sizeBits, true));
    int aligned = std::min((m_stream.GetOffset() + 7) & ~7, m_stream.GetBufferSize() * 8);
    m_stream.SetOffset(aligned);
    int present = std::min(claimed, BytesLeft());
    if (present < claimed) m_bWhole = false;
    int kept = std::min(present, max);
    m_stream.ReadBytes(kept, data);
    m_stream.SetOffset(m_stream.GetOffset() + (present - kept) * 8);
    size = static_cast<uint16_t>(kept);
}

void nwMsgKitDropBody(cBitStreamReader& stream, const char* typeName) {
    cLogWarning("%s: the body ends inside its fields; message ignored", typeName);
    stream.SetOffset(stream.GetBufferSize() * 8);
}
