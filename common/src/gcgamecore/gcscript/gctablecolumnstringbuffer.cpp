/*
 * Stores a table column as one fixed-size, zero-terminated byte array per row. The maximum length,
 * terminator included, sets the row sizes whenever the column is resized or loaded. Reads, writes
 * and compares then take their bound from GetRowRoom, so a row whose array differs from that
 * length still stays within its own bytes. Text passes in and out as 16-bit characters, but only
 * the low byte of each is kept.
 */
#include "gcgamecore/gcscript/gctablecolumnstringbuffer.h"

#include "ccore/cbitstream.h"
#include "ccore/cclass.h"
#include "ccore/clog.h"
#include "ccore/crecord.h"
#include "ccore/cstreamops.h"

cCLASS(gcTableColumnStringBuffer, "TableColumnStringBuffer", 582,
       cRecord<gcTableColumnStringBuffer, gcTableColumn, gcTableColumnStringBuffer::VERSION, 1,
               cField<&gcTableColumnStringBuffer::m_nMaxLength>,
               cField<&gcTableColumnStringBuffer::m_Rows, 2>, cOnRead<&gcTableColumnStringBuffer::FitRows>>);

namespace {

// Rows longer than an array can be are never had: such lengths give empty rows.
int RowBytes(uint32_t maxLength) {
    return maxLength <= cArray<char>::SIZE_MASK ? static_cast<int>(maxLength) : 0;
}

// The last byte is forced to zero because shrinking a row can cut off its old terminator.
void SizeRow(cArray<char>& row, int bytes) {
    row.SetSize(bytes, 0);
    if (row.GetSize() > 0) row[row.GetSize() - 1] = 0;
}

}  // namespace

// Runs once the record has been read. With a maximum length of zero the stored bytes stay, yet
// GetRowRoom gives 0 for them, so they read as empty text.
void gcTableColumnStringBuffer::FitRows() {
    // Stored rows need not have the stored maximum length; reads of a short row would run past it.
    if (m_nMaxLength == 0) return;
    const int bytes = RowBytes(m_nMaxLength);
    for (int i = 0; i < m_Rows.GetSize(); ++i) SizeRow(m_Rows[i], bytes);
}

void gcTableColumnStringBuffer::SetNumRows(int n) {
    m_Rows.SetSize(n > 0 ? n : 0, cArray<char>());
    const int bytes = RowBytes(m_nMaxLength);
    // Old rows are sized along with new ones, so a changed maximum length takes effect here;
    // surviving text is kept up to the new size.
    for (int i = 0; i < m_Rows.GetSize(); ++i) SizeRow(m_Rows[i], bytes);
}

// The smaller of the row's array and the configured length: 10 bytes under a maximum of 16 give
// 10. The row must exist.
int gcTableColumnStringBuffer::GetRowRoom(int row) const {
    const int size = m_Rows[row].GetSize();
    const int bytes = RowBytes(m_nMaxLength);
    return size < bytes ? size : bytes;
}

template <class TChar>
void gcTableColumnStringBuffer::StoreRow(int row, const TChar* text, int length) {
    const int room = GetRowRoom(row);
    if (room <= 0) return;
    cArray<char>& bytes = m_Rows[row];
    int i = 0;
    // One byte of the room is reserved for the terminator: with room 4, "hello" is stored as "hel"
    // and a zero at index 3.
    for (; i < room - 1 && i < length && text[i]; ++i) bytes[i] = static_cast<char>(text[i] & 0xFF);
    bytes[i] = 0;
}

void gcTableColumnStringBuffer::SetFloat(int, float) {
    cLogWarning("Cannot set string buffer entries from floats");
}

void gcTableColumnStringBuffer::SetText(int row, const char16_t* text, bool) {
    StoreRow(row, text ? text : u"", cArray<char>::SIZE_MASK);
}

void gcTableColumnStringBuffer::GetText(int row, char16_t* buffer, int size) const {
    if (!buffer || size <= 0) return;
    const int room = GetRowRoom(row);
    // Both sides need space for the zero: size 8 and room 16 give 7 characters. Room 0 gives -1,
    // which skips the loop and leaves just the terminator.
    const int limit = (size < room ? size : room) - 1;
    const cArray<char>& bytes = m_Rows[row];
    int i = 0;
    // Passing through unsigned char prevents sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    for (; i < limit && bytes[i]; ++i)
        buffer[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]));
    buffer[i] = 0;
}

int gcTableColumnStringBuffer::Compare(int rowA, int rowB) const {
    const int roomA = GetRowRoom(rowA), roomB = GetRowRoom(rowB);
    const char* a = m_Rows[rowA].GetData();
    const char* b = m_Rows[rowB].GetData();
    auto fold = [](const char* text, int room, int i) -> int {
        // Past its room a row reads as zero, which ends the loop even without a stored terminator:
        // "ab" against "abc" gives 0 - 99.
        const int v = i < room ? static_cast<unsigned char>(text[i]) : 0;
        return v >= 'A' && v <= 'Z' ? v + ('a' - 'A') : v;
    };
    for (int i = 0;; ++i) {
        const int ca = fold(a, roomA, i), cb = fold(b, roomB, i);
        if (ca != cb || ca == 0) return ca - cb;
    }
}

void gcTableColumnStringBuffer::WriteBits(cBitStreamWriter& stream) const {
    const int n = m_Rows.GetSize();
    stream.TransferS(n, 32, true);
    for (int i = 0; i < n; ++i) {
        const cArray<char>& bytes = m_Rows[i];
        stream.TransferS(bytes.GetSize(), 32, true);
        for (int j = 0; j < bytes.GetSize(); ++j)
            stream.TransferU(static_cast<unsigned char>(bytes[j]), 8, true);
    }
}

bool gcTableColumnStringBuffer::ReadBits(cBitStreamReader& stream, int nRows) {
    const int32_t n = stream.ReadS(32, true);
    if (n != nRows || !cStreamCountFits(stream, n, 2)) return false;
    SetNumRows(n);
    if (m_Rows.GetSize() != n) return false;
    for (int i = 0; i < n; ++i) {
        const int32_t length = stream.ReadS(32, true);
        if (!cStreamCountFits(stream, length, 2)) return false;
        // The stored row may be longer than the buffer: the bytes beyond its room are dropped.
        const int room = GetRowRoom(i);
        cArray<char>& bytes = m_Rows[i];
        int kept = 0;
        // Dropped bytes are still read, or the next row's length would be taken from the middle of
        // this one.
        for (int j = 0; j < length; ++j) {
            const char c = static_cast<char>(stream.ReadU(8, true));
            if (j < room - 1) bytes[kept++] = c;
        }
        if (room > 0) bytes[kept] = 0;
    }
    // On failure the rows may already be resized and partly overwritten.
    return !stream.IsUnderrun();
}
