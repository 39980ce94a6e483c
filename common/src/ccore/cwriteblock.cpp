/*
 * Writes one framed block of binary data into a file that is being created. The constructor writes
 * a begin marker, a placeholder for the end position and a version; the Put and Write methods then
 * append data at the file's current position. End pads to 4 bytes, goes back to fill in the end
 * position and closes with the end marker, so it has to come after all the data.
 */
#include "ccore/cwriteblock.h"

#include "ccore/cassert.h"
#include "ccore/cbase.h"
#include "ccore/cbits.h"
#include "ccore/cfile.h"
#include "ccore/cguid.h"
#include "ccore/cname.h"
#include "ccore/ctype.h"

namespace {

// Zero bytes up to the next multiple of 4, so that written files are the same on every run.
void PadTo4(cFile& file) {
    static const uint8_t s_zeros[4] = {};
    uint32_t pos = file.GetCurrentPos();
    file.Write(s_zeros, cAlign4(pos) - pos);
}

}  // namespace

cWriteBlock::cWriteBlock(cFile& file, uint32_t version) : m_file(file), m_nEndPos(0) {
    cASSERTEXPR(m_file.IsOpen(), "m_file.IsOpen( )", nullptr);
    cASSERTEXPR(m_file.WasCreated(), "m_file.WasCreated( )", nullptr);
    if (!m_file.WasCreated()) return;
    PadTo4(m_file);
    WriteU32(MAGICNUMBER_BEGIN);
    // Starting at 10, padding moves to 12, the marker takes 12 to 15 and this position is 16. With
    // data ending at 29, End pads to 32 and stores 32, the place where the end marker begins.
    m_nEndPos = m_file.GetCurrentPos();
    WriteU32(0);  // E, patched by End
    WriteU32(version);
    m_bOpen = true;
}

void cWriteBlock::End() {
    if (!m_bOpen) return;
    // Cleared first, so a second End writes nothing.
    m_bOpen = false;
    PadTo4(m_file);
    uint32_t end = m_file.GetCurrentPos();
    m_file.Seek(m_nEndPos);
    WriteU32(end);
    m_file.Seek(end);
    WriteU32(MAGICNUMBER_END);
}

void cWriteBlock::Put(const void* data, uint32_t n) { m_file.Write(data, n); }

void cWriteBlock::PutArray(int n, const void* data, uint32_t itemSize) {
    if (n <= 0 || !data) return;
    Put(data, static_cast<uint32_t>(n) * itemSize);
}

void cWriteBlock::WriteZeros(uint32_t n) {
    static const uint8_t s_zeros[256] = {};
    // A run of 600 goes out as 256, 256 and 88 bytes.
    for (uint32_t step; n; n -= step) {
        step = n < sizeof(s_zeros) ? n : static_cast<uint32_t>(sizeof(s_zeros));
        Put(s_zeros, step);
    }
}

void cWriteBlock::WriteBool(bool value) {
    uint8_t byte = value ? 1 : 0;
    Put(&byte, 1);
}

void cWriteBlock::WriteBools(int n, const bool* values) {
    if (!values) return;
    uint8_t bytes[256];
    for (int done = 0; done < n;) {
        int count = n - done < 256 ? n - done : 256;
        // Each value is stored as one byte, 0 or 1, however the compiler lays out a bool.
        for (int i = 0; i < count; ++i) bytes[i] = values[done + i] ? 1 : 0;
        Put(bytes, static_cast<uint32_t>(count));
        done += count;
    }
}

void cWriteBlock::WriteGUID(const cGUID& guid) {
    WriteU32(guid.GetFirst());
    WriteU32(guid.GetSecond());
}

void cWriteBlock::WriteName(const cName& name) { name.Write(*this); }

#if !defined(KG_FINAL)
void cWriteBlock::WriteObjectRef(const cBase* object) {
    // A null object is written as type id -1 with no data after it.
    const cType* type = object ? object->GetType() : nullptr;
    WriteInt(type ? type->GetTypeId() : -1);
    if (type) object->Write(m_file);
}
#endif
