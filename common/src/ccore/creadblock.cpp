/*
 * Reads one framed block of a file: a begin magic, the end position and a version, then the
 * payload and an end magic, with the frame on four-byte boundaries. The constructor narrows the
 * file's block limit and raises its depth, and End puts both back, so nested blocks must be ended
 * innermost first. Damage and failure are recorded in the file object, where enclosing blocks can
 * see them. Object reading relies on the frame to step over objects that cannot be created.
 */
#include "ccore/creadblock.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "ccore/cbase.h"
#include "ccore/cbits.h"
#include "ccore/cfile.h"
#include "ccore/cguid.h"
#include "ccore/clog.h"
#include "ccore/cname.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"

namespace {

const char* TypeName(const cType* type) {
    const char* name = type ? type->GetTypeName() : nullptr;
    return name ? name : "???";
}

}  // namespace

cReadBlock::cReadBlock(cFile& file, uint32_t codeVersion, bool validate)
    : m_file(file), m_nCodeVersion(codeVersion), m_bValidate(validate) {
    cASSERTEXPR(file.IsOpen(), "file.IsOpen( )", nullptr);
    cASSERTEXPR(!file.WasCreated(), "!file.WasCreated( )", nullptr);
    if (!file.IsOpen() || file.WasCreated()) return;
    // Set before the damage checks, so that End restores limit and depth even when the header is
    // never read.
    m_bOpen = true;
    m_nOuterLimit = file.GetBlockLimit();
    m_nDepth = file.GetBlockDepth() + 1;
    file.SetBlockDepth(m_nDepth);
    if (file.IsDamaged()) return;
    uint32_t start = cAlign4(file.GetCurrentPos());
    file.Seek(start);
    if (file.GetBlockDepth() > MAX_DEPTH) {
        cLogError("Damaged block in [%s] at [%u]: nested deeper than [%u]", file.GetPath(), start,
                  static_cast<uint32_t>(MAX_DEPTH));
        m_file.SetDamaged();
        return;
    }
    [[maybe_unused]] uint32_t nMagicNum = ReadU32();
    cASSERTEXPR(!validate || nMagicNum == cWriteBlock::MAGICNUMBER_BEGIN,
                "!bValidate || ( nMagicNum == cWriteBlock::MAGICNUMBER_BEGIN )", nullptr);
    m_nEndPos = ReadU32();
    m_nVersion = ReadU32();
    if (!EndIsValid(start)) {
        Damage(start);
        return;
    }
    // A nested block takes this as its outer limit, so its end magic has to fit before this
    // block's own.
    file.SetBlockLimit(m_nEndPos);
    cASSERTEXPR(!validate || m_nVersion <= codeVersion, "nVersion <= nCodeVersion",
                "ReadBlock file version is newer than code.\r\nPlease update your binaries.");
}

bool cReadBlock::EndIsValid(uint32_t start) const {
    // The end magic must lie behind the header and end inside the enclosing block or the file.
    uint64_t end = m_nEndPos;
    // With start 16 and limit 64, the end may lie from 28 to 60. The sums are 64-bit, so an end
    // near the top of the 32-bit range cannot wrap and pass.
    return (end & 3) == 0 && end >= uint64_t(start) + 12 && end + 4 <= m_nOuterLimit;
}

void cReadBlock::Damage(uint32_t start) {
    cLogError("Damaged block in [%s] at [%u]: end [%u] outside [%u..%u]", m_file.GetPath(), start, m_nEndPos,
              start + 12, m_nOuterLimit >= 4 ? m_nOuterLimit - 4 : 0);
    m_nVersion = VERSION_INVALID;
    m_nEndPos = VERSION_INVALID;
    m_file.SetDamaged();
}

void cReadBlock::ReadFailed(const cType* type) { ReadFailed(TypeName(type), m_nCodeVersion); }

void cReadBlock::ReadFailed([[maybe_unused]] const char* typeName, [[maybe_unused]] uint32_t shownVersion) {
#if !defined(KG_FINAL)
    char text[160];
    std::snprintf(text, sizeof(text), "Read failed for object of type: [%s]. FileVersion: [%i/%i]",
                  typeName ? typeName : "???", static_cast<int>(m_nVersion), static_cast<int>(shownVersion));
    cREPORT(text);
#endif
    Skip();
}

void cReadBlock::Skip() {
    // Lands on the end magic, not behind it, so End must still follow.
    if (m_bOpen && m_file.IsOpen() && !m_file.IsDamaged()) m_file.Seek(m_nEndPos);
}

// A failure covers the block at the failed depth and those nested in it: failed depth 2 fails
// blocks at depths 2 and 3, but not the one at 1.
bool cReadBlock::HasFailed() const {
    return m_bOpen &&
           (m_file.IsStructureDamaged() || (m_file.GetFailedDepth() && m_file.GetFailedDepth() <= m_nDepth));
}

void cReadBlock::FailBlock() {
    if (m_bOpen) m_file.FailBlock();
}

bool cReadBlock::End() {
    if (!m_bOpen) return false;
    // Taken before ClearFailedBlock wipes the mark that the result depends on.
    const bool failed = HasFailed();
    m_bOpen = false;
    // The end magic lies behind this block's limit, so the outer limit has to be back before it is
    // read.
    m_file.SetBlockLimit(m_nOuterLimit);
    m_file.SetBlockDepth(m_nDepth - 1);
    if (!m_file.IsOpen() || m_file.IsStructureDamaged()) return false;
    if (m_file.GetFailedDepth() != 0) {
        // Inside the failed block nothing was read; the failed block itself goes on behind its end.
        if (m_file.GetFailedDepth() < m_nDepth) return false;
        m_file.ClearFailedBlock();
        m_file.Seek(m_nEndPos);
    }
    // The payload may stop at any byte: after position 45 the magic is expected at 48.
    const uint32_t at = cAlign4(m_file.GetCurrentPos());
    m_file.Seek(at);
    uint32_t nMagicNum = ReadU32();
    cASSERTEXPR(!m_bValidate || nMagicNum == cWriteBlock::MAGICNUMBER_END,
                "!m_bValidate || ( nMagicNum == cWriteBlock::MAGICNUMBER_END )", nullptr);
    // A reader that read more or less than the block holds (even one that stopped on a word that
    // looks like the end magic) goes on behind the stored end all the same.
    if (nMagicNum != cWriteBlock::MAGICNUMBER_END || at != m_nEndPos) m_file.Seek(m_nEndPos + 4);
    return !failed;
}

void cReadBlock::Get(int n, void* data, uint32_t itemSize) {
    if (n <= 0 || !data) return;
    auto* out = static_cast<uint8_t*>(data);
    uint64_t left = static_cast<uint64_t>(n) * itemSize;
    while (left) {
        // The total can exceed 32 bits, so it is read in pieces of at most 1 GiB; 0x40000000 items
        // of 4 bytes take four.
        uint32_t chunk = left > 0x40000000u ? 0x40000000u : static_cast<uint32_t>(left);
        m_file.Read(out, chunk);
        out += chunk;
        left -= chunk;
    }
}

bool cReadBlock::ReadBool() { return ReadU8() != 0; }

uint8_t cReadBlock::ReadU8() {
    uint8_t v;
    m_file.Read(&v, 1);
    return v;
}

char cReadBlock::ReadChar() { return static_cast<char>(ReadU8()); }

int16_t cReadBlock::ReadS16() { return static_cast<int16_t>(ReadU16()); }

uint16_t cReadBlock::ReadU16() {
    uint16_t v;
    m_file.Read(&v, 2);
    return v;
}

uint32_t cReadBlock::ReadU32() {
    uint32_t v;
    m_file.Read(&v, 4);
    return v;
}

int32_t cReadBlock::ReadInt() { return static_cast<int32_t>(ReadU32()); }

float cReadBlock::ReadFloat() {
    float v;
    m_file.Read(&v, 4);
    return v;
}

void cReadBlock::ReadGUID(cGUID& guid) {
    // Read in its own statement, because the order of two reads written as arguments would be
    // unspecified.
    uint32_t first = ReadU32();
    guid.Set(first, ReadU32());
}

void cReadBlock::ReadBools(int n, bool* values) {
    if (!values) return;
    uint8_t bytes[256];
    for (int done = 0; done < n;) {
        int count = n - done < 256 ? n - done : 256;
        m_file.Read(bytes, static_cast<uint32_t>(count));
        // Each value is stored as a byte and converted one by one, since a bool must not hold
        // anything but 0 or 1. For 600 values the batches are 256, 256 and 88.
        for (int i = 0; i < count; ++i) values[done + i] = bytes[i] != 0;
        done += count;
    }
}

void cReadBlock::ReadName(cName& name) { name.Read(*this); }

// True means the slot is ready: either an object whose data comes next, or null for a stored id of
// -1. False means there is nothing to read into; unless the file is damaged, the object's block
// has been skipped as well.
bool cReadBlock::CreateObject(cMemPool* pool, cBase* owner, cBase*& slot, const cType* required) {
    int32_t typeId = ReadInt();
    if (typeId == -1 || m_file.IsDamaged()) {
        delete slot;
        slot = nullptr;
        return typeId == -1 && !m_file.IsDamaged();
    }
    const cType* type = cType::Get(typeId);
    if (type && required && !type->IsDerivedFrom(required)) {
        cLogWarning("Owned object of type [%s] cannot stand where a [%s] is kept; skipped.", TypeName(type),
                    TypeName(required));
        // Treated like an unknown type from here on, so the block is skipped and the slot emptied.
        type = nullptr;
    }
    if (!type || !type->CanCreate()) {
        SkipObject(slot);
        return false;
    }
    // An object of the right type is kept and read over in place, so pointers to it stay valid.
    if (slot && slot->IsType(type)) return true;
    delete slot;
    slot = type->New(pool, owner);
    cASSERTEXPR(slot != nullptr, "pObj != NULL", nullptr);
    if (slot) return true;
    SkipObject(slot);
    return false;
}

bool cReadBlock::ReadObject(cMemPool* pool, cBase* owner, cBase*& slot, const cType* required) {
    if (!CreateObject(pool, owner, slot, required)) return false;
    return !slot || slot->Read(m_file, pool);
}

// An id of -1 has no block behind it; for other ids the block that follows is stepped over.
void cReadBlock::SkipObjectRef() {
    if (ReadInt() == -1) return;
    cReadBlock skip(m_file, VERSION_SKIP, true);
    skip.Skip();
    skip.End();
}

// Expects the type id to be consumed already, with the file standing before the object's block.
void cReadBlock::SkipObject(cBase*& slot) {
    cReadBlock skip(m_file, VERSION_SKIP, true);
    skip.Skip();
    delete slot;
    slot = nullptr;
    skip.End();
}

uint32_t cReadBlock::GetBytesLeft() const {
    if (!m_bOpen || m_nVersion == VERSION_INVALID || m_file.IsDamaged()) return 0;
    uint32_t pos = m_file.GetCurrentPos();
    // A position at or past the end counts as nothing left, which keeps the subtraction from
    // wrapping.
    return pos < m_nEndPos ? m_nEndPos - pos : 0;
}
