/*
 * Formats an id held as two 32-bit words, passes it through blocks and, first word first, through
 * bit streams, and fills one with random words.
 */
#include "ccore/cguid.h"

#include <cstdio>

#include "ccore/cbitstream.h"
#include "ccore/crandom.h"
#include "ccore/creadblock.h"
#include "ccore/cwriteblock.h"

// The text is 16 hex digits, so it needs 17 bytes; snprintf cuts it to fit a smaller buffer.
const char* cGUID::Format(char* buffer, size_t size) const {
    if (buffer && size) std::snprintf(buffer, size, "%08X%08X", m_nFirst, m_nSecond);
    return buffer;
}

void cGUID::Write(cWriteBlock& block) const { block.WriteGUID(*this); }

void cGUID::Read(cReadBlock& block) { block.ReadGUID(*this); }

bool cGUID::Transfer(cBitStreamWriter& stream) const {
    bool ok = stream.TransferU(m_nFirst, 32);
    // The call stands before ok so that the second word is still written after the first one
    // failed.
    return stream.TransferU(m_nSecond, 32) && ok;
}

void cGUID::ReadBits(cBitStreamReader& stream) {
    m_nFirst = stream.ReadU(32);
    m_nSecond = stream.ReadU(32);
}

cGUID& cRandomGUID(cGUID& out) {
    // Drawn in its own statement, because C++ does not fix the order in which two cRand()
    // arguments would be evaluated.
    uint32_t first = cRand();
    out.Set(first, cRand());
    return out;
}
