/*
 * Supplies the defaults for table columns, which store nothing and answer with empty values, and
 * the bit stream code shared by the typed columns. Those keep one value per row in m_Values.
 */
#include "gcgamecore/gcscript/gctablecolumn.h"

#include <cmath>

#include "ccore/cbitstream.h"
#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "ccore/cstreamops.h"
#include "ccore/cstrutil.h"
#include "ccore/ctype.h"

cCLASS_NOCOPY(gcTableColumn, "TableColumn", 577, cRecord<gcTableColumn, cBase, gcTableColumn::VERSION, 1>);

#if !defined(KG_FINAL)
void gcTableColumn::GetName(char* out, int size) const {
    if (out && size > 0) cStrCopyN(out, GetType()->GetDisplayName(), size);
}
#endif

void gcTableColumn::WriteBits(cBitStreamWriter&) const {}
bool gcTableColumn::ReadBits(cBitStreamReader&, int) { return true; }
cGUID gcTableColumn::GetGUID(int) const { return cGUID(); }
void gcTableColumn::GetStringRef(int, gcStringRef& ref) const { ref.Clear(); }

void gcTableColumn::GetText(int, char16_t* buffer, int size) const {
    if (buffer && size > 0) buffer[0] = 0;
}

float gcTableColumn::GetFloat(int) const { return 0.0f; }

// Drops the fraction and keeps the low 32 bits: 300.7 gives 300 and -1 gives 0xFFFFFFFF. The step
// through int64_t keeps negative values defined, as a direct cast to unsigned would not be.
uint32_t gcTableColumn::TruncateBits(float value) {
    if (std::isnan(value)) return 0;
    // Beyond 2^63 the low bits of a float are all 0 anyway.
    constexpr float LIMIT = 9.2e18f;
    if (value >= LIMIT || value <= -LIMIT) return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(value)));
}

template <class TValue>
void gcTableColumnValuesT<TValue>::WriteBits(cBitStreamWriter& stream) const {
    m_Values.Transfer(stream);
}

template <class TValue>
bool gcTableColumnValuesT<TValue>::ReadBits(cBitStreamReader& stream, int nRows) {
    const int32_t n = stream.ReadS(32, true);
    // The count must match the table's rows and fit the remaining stream before anything is
    // allocated.
    if (n != nRows || !cStreamCountFits(stream, n, cStreamMinBits<TValue>())) return false;
    SetNumRows(n);
    if (m_Values.GetSize() != n) return false;
    for (int i = 0; i < n; ++i) cStreamReadBits(stream, m_Values[i]);
    return !stream.IsUnderrun();
}

// The template bodies are only in this source file, so a column with another value type needs its
// own line here.
template class gcTableColumnValuesT<uint8_t>;
template class gcTableColumnValuesT<int16_t>;
template class gcTableColumnValuesT<float>;
template class gcTableColumnValuesT<cGUID>;
