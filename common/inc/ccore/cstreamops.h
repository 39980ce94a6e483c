#pragma once
// Field streaming: a class writes its fields with block << field and reads them back with
// block >> field in the same order; replicated classes do the same on bit streams. Each operator
// hands the stream to the routine of the field's type:
//
//   float, int32/uint32, int16/uint16, char16_t, char, int8/uint8, bool
//                          the block's scalar routines (runs: its bulk routines); on bit streams
//                          floats, 8-, 16- and 32-bit values in the short form (bool as 8 bits)
//   handles (cHandle, cHandleT)
//                          the reference record; reading clears the handle first and resolves in
//                          the pool that holds it. On bit streams the network id
//   item pairs (cHandlePair)
//                          the 32-bit value; on bit streams an unsigned 32-bit short-form transfer
//   sub-handles (cSubHandle)
//                          the owner's handle form, then the item pair's
//   a type with Write(cWriteBlock&) / Read(cReadBlock&)
//                          that member: arrays, GUIDs, names, fixed strings, owning pointers,
//                          pointer arrays, math values, records of other modules
//   a cBase-derived object held by value
//                          its own block: virtual Write(file), Read(file, pool of the object)
//   on bit streams: a type with Transfer (or WriteBits) / ReadBits
//
// The operators return the stream. A read that is refused (a corrupt array count) shows on the
// stream: the rest of the block fails (cReadBlock::FailBlock), or the bit stream is consumed to its
// end with the underrun flag set. cStreamRead and cStreamReadBits give the same reads with a result.

#include <cstdint>
#include <type_traits>

#include "ccore/carray.h"
#include "ccore/cbase.h"
#include "ccore/cbitstream.h"
#include "ccore/cdynamiccast.h"
#include "ccore/chandle.h"
#include "ccore/chandlepair.h"
#include "ccore/cmempool.h"
#include "ccore/creadblock.h"
#include "ccore/csubhandle.h"
#include "ccore/cwriteblock.h"

class cFixedString;

// True when a stored count can stand: at most 2^30 - 1 and its items, each at least minBytes,
// within the bytes left in the block. Otherwise logs "Corrupt array count [%u] in [%s] at [%u]:
// [%u] bytes left in the block", fails the block (its reads give zeros until it ends) and returns
// false.
bool cStreamCountFits(cReadBlock& block, uint32_t count, uint32_t minBytes);
// The same for a bit stream: 0..2^30 - 1 and each item at least minBits within the bits left.
// Otherwise logs "Corrupt array count [%d] on bit stream at bit [%d]: [%d] bits left", consumes the
// rest of the stream (setting its underrun flag) and returns false.
bool cStreamCountFits(cBitStreamReader& stream, int32_t count, int minBits);
// Gives up on the rest of the block: its reads give zeros, and reading goes on behind its end.
void cStreamAbandon(cReadBlock& block);
// Gives up on what follows: the stream is consumed to its end and its underrun flag set.
void cStreamAbandon(cBitStreamReader& stream);

namespace cStreamDetail {

template <class>
inline constexpr bool DEPENDENT_FALSE = false;

// The plain types: the block's scalar and bulk routines serve them.
template <class T>
inline constexpr bool IS_PLAIN =
    std::is_same_v<T, bool> || std::is_same_v<T, char> || std::is_same_v<T, int8_t> ||
    std::is_same_v<T, uint8_t> || std::is_same_v<T, int16_t> || std::is_same_v<T, uint16_t> ||
    std::is_same_v<T, char16_t> || std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t> ||
    std::is_same_v<T, float>;

template <class T>
inline constexpr bool IS_ARRAY = false;
template <class T>
inline constexpr bool IS_ARRAY<cArray<T>> = true;

template <class T>
inline constexpr bool IS_HANDLE = std::is_base_of_v<cHandle, T>;

template <class T>
inline constexpr bool IS_PAIR = false;
template <class T>
inline constexpr bool IS_PAIR<cHandlePair<T>> = true;

template <class T>
inline constexpr bool IS_SUBHANDLE = false;
template <class TOwner, class TItem>
inline constexpr bool IS_SUBHANDLE<cSubHandle<TOwner, TItem>> = true;

inline void WritePlain(cWriteBlock& block, bool v) { block.WriteBool(v); }
inline void WritePlain(cWriteBlock& block, char v) { block.WriteU8(static_cast<uint8_t>(v)); }
inline void WritePlain(cWriteBlock& block, int8_t v) { block.WriteS8(v); }
inline void WritePlain(cWriteBlock& block, uint8_t v) { block.WriteU8(v); }
inline void WritePlain(cWriteBlock& block, int16_t v) { block.WriteS16(v); }
inline void WritePlain(cWriteBlock& block, uint16_t v) { block.WriteU16(v); }
inline void WritePlain(cWriteBlock& block, char16_t v) { block.WriteWChar(v); }
inline void WritePlain(cWriteBlock& block, int32_t v) { block.WriteInt(v); }
inline void WritePlain(cWriteBlock& block, uint32_t v) { block.WriteU32(v); }
inline void WritePlain(cWriteBlock& block, float v) { block.WriteFloat(v); }

inline void ReadPlain(cReadBlock& block, bool& v) { v = block.ReadBool(); }
inline void ReadPlain(cReadBlock& block, char& v) { v = block.ReadChar(); }
inline void ReadPlain(cReadBlock& block, int8_t& v) { v = static_cast<int8_t>(block.ReadU8()); }
inline void ReadPlain(cReadBlock& block, uint8_t& v) { v = block.ReadU8(); }
inline void ReadPlain(cReadBlock& block, int16_t& v) { v = block.ReadS16(); }
inline void ReadPlain(cReadBlock& block, uint16_t& v) { v = block.ReadU16(); }
inline void ReadPlain(cReadBlock& block, char16_t& v) { v = static_cast<char16_t>(block.ReadU16()); }
inline void ReadPlain(cReadBlock& block, int32_t& v) { v = block.ReadInt(); }
inline void ReadPlain(cReadBlock& block, uint32_t& v) { v = block.ReadU32(); }
inline void ReadPlain(cReadBlock& block, float& v) { v = block.ReadFloat(); }

// Runs of plain items: one write, one read (bools a byte each).
inline void WritePlainRun(cWriteBlock& block, int n, const bool* p) { block.WriteBools(n, p); }
inline void WritePlainRun(cWriteBlock& block, int n, const char* p) { block.WriteChars(n, p); }
inline void WritePlainRun(cWriteBlock& block, int n, const int8_t* p) { block.WriteRaw(n, p); }
inline void WritePlainRun(cWriteBlock& block, int n, const uint8_t* p) { block.WriteRaw(n, p); }
inline void WritePlainRun(cWriteBlock& block, int n, const int16_t* p) { block.WriteU16Array(n, p); }
inline void WritePlainRun(cWriteBlock& block, int n, const uint16_t* p) { block.WriteU16Array(n, p); }
inline void WritePlainRun(cWriteBlock& block, int n, const char16_t* p) { block.WriteU16Array(n, p); }
inline void WritePlainRun(cWriteBlock& block, int n, const int32_t* p) { block.WriteIntArray(n, p); }
inline void WritePlainRun(cWriteBlock& block, int n, const uint32_t* p) { block.WriteIntArray(n, p); }
inline void WritePlainRun(cWriteBlock& block, int n, const float* p) { block.WriteFloatArray(n, p); }

// The read routines take the destination as raw bytes: no value is accessed as another type.
inline void ReadPlainRun(cReadBlock& block, int n, bool* p) { block.ReadBools(n, p); }
inline void ReadPlainRun(cReadBlock& block, int n, char* p) { block.ReadBytes(n, p); }
inline void ReadPlainRun(cReadBlock& block, int n, int8_t* p) { block.ReadBytes(n, p); }
inline void ReadPlainRun(cReadBlock& block, int n, uint8_t* p) { block.ReadBytes(n, p); }
inline void ReadPlainRun(cReadBlock& block, int n, int16_t* p) { block.ReadS16Array(n, p); }
inline void ReadPlainRun(cReadBlock& block, int n, uint16_t* p) { block.ReadU16Array(n, p); }
inline void ReadPlainRun(cReadBlock& block, int n, char16_t* p) {
    block.ReadU16Array(n, reinterpret_cast<uint16_t*>(p));
}
inline void ReadPlainRun(cReadBlock& block, int n, int32_t* p) {
    block.ReadU32Array(n, reinterpret_cast<uint32_t*>(p));
}
inline void ReadPlainRun(cReadBlock& block, int n, uint32_t* p) { block.ReadU32Array(n, p); }
inline void ReadPlainRun(cReadBlock& block, int n, float* p) { block.ReadFloatArray(n, p); }

// Bit-stream forms of plain items: the width of the type, short form; bools as 8 bits.
template <class T>
inline constexpr int PLAIN_BITS = std::is_same_v<T, float> ? 32 : static_cast<int>(8 * sizeof(T));

// W is the writer or a run of it.
template <class W, class T>
bool TransferPlain(W& stream, T v) {
    if constexpr (std::is_same_v<T, float>)
        return stream.TransferFloat(v, true);
    else if constexpr (std::is_signed_v<T>)
        return stream.TransferS(static_cast<int32_t>(v), PLAIN_BITS<T>, true);
    else
        return stream.TransferU(static_cast<uint32_t>(v), PLAIN_BITS<T>, true);
}

template <class T>
void ReadPlainBits(cBitStreamReader& stream, T& v) {
    if constexpr (std::is_same_v<T, float>)
        v = stream.ReadFloat(true);
    else if constexpr (std::is_same_v<T, bool>)
        v = stream.ReadU(8, true) != 0;
    else if constexpr (std::is_signed_v<T>)
        v = static_cast<T>(stream.ReadS(PLAIN_BITS<T>, true));
    else
        v = static_cast<T>(stream.ReadU(PLAIN_BITS<T>, true));
}

// A routine's result as a success flag: void and counts are success.
template <class F>
bool Succeeded(F&& call) {
    if constexpr (std::is_same_v<decltype(call()), bool>)
        return call();
    else
        return call(), true;
}

}  // namespace cStreamDetail

// The fewest bytes one stored item of T occupies in a block: what stored counts are checked with.
// A type states its own with a static STREAM_MIN_BYTES; otherwise one byte.
template <class T>
constexpr uint32_t cStreamMinBytes() {
    if constexpr (cStreamDetail::IS_PLAIN<T>)
        return sizeof(T);
    else if constexpr (requires { T::STREAM_MIN_BYTES; })
        return T::STREAM_MIN_BYTES;
    else if constexpr (std::is_same_v<T, cGUID>)
        return 8;
    else if constexpr (std::is_same_v<T, cName>)
        return 28;
    else if constexpr (std::is_same_v<T, cFixedString>)
        return 256;
    else if constexpr (cStreamDetail::IS_ARRAY<T> || cStreamDetail::IS_HANDLE<T> || cStreamDetail::IS_PAIR<T>)
        return 4;
    else if constexpr (cStreamDetail::IS_SUBHANDLE<T>)
        return 8;
    else if constexpr (std::is_base_of_v<cBase, T>)
        return 16;  // a block: magic, end offset, version, end magic
    else
        return 1;
}

// The fewest bits one item of T occupies on a bit stream; a type may state STREAM_MIN_BITS.
template <class T>
constexpr int cStreamMinBits() {
    if constexpr (std::is_same_v<T, cGUID>)
        return 64;
    else if constexpr (cStreamDetail::IS_HANDLE<T>)
        return 32;
    else if constexpr (cStreamDetail::IS_SUBHANDLE<T>)
        return 34;
    else if constexpr (requires { T::STREAM_MIN_BITS; })
        return T::STREAM_MIN_BITS;
    else if constexpr (cStreamDetail::IS_PLAIN<T> || cStreamDetail::IS_ARRAY<T> ||
                       cStreamDetail::IS_PAIR<T> || std::is_same_v<T, cName> ||
                       std::is_same_v<T, cFixedString>)
        return 2;  // the short form of a value or of a length
    else
        return 1;
}

// Reads a handle's reference record: the handle is cleared first (a handle being read must be
// null), then resolved in the factory of the pool that holds it. A reference that resolves to
// nothing, or a typed handle's to an object of another class, leaves the handle null; the handle
// reports it.
template <class H>
inline void cStreamReadHandle(cReadBlock& block, H& handle) {
    handle.Clear();
    handle.Read(block, cMemPool::GetPool(&handle));
}

namespace cStreamDetail {

template <class T>
void WritePair(cWriteBlock& block, cHandlePair<T> pair) {
    block.WriteInt(static_cast<int32_t>(pair.GetValue()));
}
template <class T>
void ReadPair(cReadBlock& block, cHandlePair<T>& pair) {
    pair = cHandlePair<T>(block.ReadRaw32());
}
template <class T>
bool TransferPair(cBitStreamWriter& stream, cHandlePair<T> pair) {
    return stream.TransferU(pair.GetValue(), 32, true);
}
template <class T>
void ReadPairBits(cBitStreamReader& stream, cHandlePair<T>& pair) {
    pair = cHandlePair<T>(stream.ReadU(32, true));
}

#if !defined(KG_FINAL)
template <class TOwner, class TItem>
void WriteSubHandle(cWriteBlock& block, const cSubHandle<TOwner, TItem>& sub) {
    sub.GetOwnerHandle().Write(block);
    WritePair(block, sub.GetItemPair());
}
#endif
// The owner is read into a handle resolved in the pool that holds the sub-handle. Files and
// packets name any class, so an owner that is not a TOwner leaves the sub-handle without one.
template <class TOwner, class TItem>
void ReadSubHandle(cReadBlock& block, cSubHandle<TOwner, TItem>& sub) {
    cHandle owner;
    owner.Read(block, cMemPool::GetPool(&sub));
    cHandlePair<TItem> item;
    ReadPair(block, item);
    sub = cSubHandle<TOwner, TItem>(DynamicCast<TOwner>(owner.Get()), item);
}
template <class TOwner, class TItem>
bool TransferSubHandle(cBitStreamWriter& stream, const cSubHandle<TOwner, TItem>& sub) {
    const bool ok = sub.GetOwnerHandle().Transfer(stream);
    return TransferPair(stream, sub.GetItemPair()) && ok;
}
template <class TOwner, class TItem>
void ReadSubHandleBits(cBitStreamReader& stream, cSubHandle<TOwner, TItem>& sub) {
    cHandle owner;
    owner.ReadBits(stream);
    cHandlePair<TItem> item;
    ReadPairBits(stream, item);
    sub = cSubHandle<TOwner, TItem>(DynamicCast<TOwner>(owner.Get()), item);
}

}  // namespace cStreamDetail

// Writes one value in its block form.
template <class T>
void cStreamWrite(cWriteBlock& block, const T& value) {
    if constexpr (cStreamDetail::IS_PLAIN<T>)
        cStreamDetail::WritePlain(block, value);
    else if constexpr (cStreamDetail::IS_PAIR<T>)
        cStreamDetail::WritePair(block, value);
#if !defined(KG_FINAL)
    else if constexpr (cStreamDetail::IS_SUBHANDLE<T>)
        cStreamDetail::WriteSubHandle(block, value);
#endif
    else if constexpr (requires { value.Write(block); })
        value.Write(block);
#if !defined(KG_FINAL)
    else if constexpr (std::is_base_of_v<cBase, T>)
        value.Write(block.GetFile());
#endif
    else
        static_assert(cStreamDetail::DEPENDENT_FALSE<T>, "no block write form for this type");
}

// Reads one value in its block form; false when its reader failed or refused the data.
template <class T>
bool cStreamRead(cReadBlock& block, T& value) {
    if constexpr (cStreamDetail::IS_PLAIN<T>)
        return cStreamDetail::ReadPlain(block, value), true;
    else if constexpr (cStreamDetail::IS_HANDLE<T>)
        return cStreamReadHandle(block, value), true;
    else if constexpr (cStreamDetail::IS_PAIR<T>)
        return cStreamDetail::ReadPair(block, value), true;
    else if constexpr (cStreamDetail::IS_SUBHANDLE<T>)
        return cStreamDetail::ReadSubHandle(block, value), true;
    else if constexpr (requires { value.Read(block); })
        return cStreamDetail::Succeeded([&] { return value.Read(block); });
    else if constexpr (std::is_base_of_v<cBase, T>)
        return value.Read(block.GetFile(), cMemPool::GetPool(&value));
    else
        static_assert(cStreamDetail::DEPENDENT_FALSE<T>, "no block read form for this type");
}

// Sends one value in its bit-stream form; false when the stream overflowed.
template <class T>
bool cStreamTransfer(cBitStreamWriter& stream, const T& value) {
    if constexpr (cStreamDetail::IS_PLAIN<T>)
        return cStreamDetail::TransferPlain(stream, value);
    else if constexpr (cStreamDetail::IS_PAIR<T>)
        return cStreamDetail::TransferPair(stream, value);
    else if constexpr (cStreamDetail::IS_SUBHANDLE<T>)
        return cStreamDetail::TransferSubHandle(stream, value);
    else if constexpr (requires { value.Transfer(stream); })
        return cStreamDetail::Succeeded([&] { return value.Transfer(stream); });
    else if constexpr (requires { value.WriteBits(stream); })
        return cStreamDetail::Succeeded([&] { return value.WriteBits(stream); });
    else
        static_assert(cStreamDetail::DEPENDENT_FALSE<T>, "no bit-stream form for this type");
}

// Reads one value in its bit-stream form; false when its reader refused the data.
template <class T>
bool cStreamReadBits(cBitStreamReader& stream, T& value) {
    if constexpr (cStreamDetail::IS_PLAIN<T>)
        return cStreamDetail::ReadPlainBits(stream, value), true;
    else if constexpr (cStreamDetail::IS_PAIR<T>)
        return cStreamDetail::ReadPairBits(stream, value), true;
    else if constexpr (cStreamDetail::IS_SUBHANDLE<T>)
        return cStreamDetail::ReadSubHandleBits(stream, value), true;
    else if constexpr (requires { value.ReadBits(stream); })
        return cStreamDetail::Succeeded([&] { return value.ReadBits(stream); });
    else
        static_assert(cStreamDetail::DEPENDENT_FALSE<T>, "no bit-stream form for this type");
}

// block << value: writes the value's block form.
template <class T>
cWriteBlock& operator<<(cWriteBlock& block, const T& value) {
    cStreamWrite(block, value);
    return block;
}

// block >> value: reads the value's block form.
template <class T>
cReadBlock& operator>>(cReadBlock& block, T& value) {
    cStreamRead(block, value);
    return block;
}

// stream << value: sends the value's bit-stream form.
template <class T>
cBitStreamWriter& operator<<(cBitStreamWriter& stream, const T& value) {
    cStreamTransfer(stream, value);
    return stream;
}

// stream >> value: reads the value's bit-stream form.
template <class T>
cBitStreamReader& operator>>(cBitStreamReader& stream, T& value) {
    cStreamReadBits(stream, value);
    return stream;
}

// Writes p[0] .. p[n - 1] in index order (plain items as one run) and returns n; n <= 0 writes
// nothing and returns 0. No count is stored.
template <class T>
int WriteArray(cWriteBlock& block, int n, const T* p) {
    if (n <= 0 || !p) return 0;
    if constexpr (cStreamDetail::IS_PLAIN<T>)
        cStreamDetail::WritePlainRun(block, n, p);
    else
        for (int i = 0; i < n; ++i) cStreamWrite(block, p[i]);
    return n;
}

// Reads p[0] .. p[n - 1] in place (plain items in one read) and returns n; n <= 0 reads nothing.
template <class T>
int ReadArray(cReadBlock& block, int n, T* p) {
    if (n <= 0 || !p) return 0;
    if constexpr (cStreamDetail::IS_PLAIN<T>)
        cStreamDetail::ReadPlainRun(block, n, p);
    else
        for (int i = 0; i < n; ++i) cStreamRead(block, p[i]);
    return n;
}

namespace cStreamDetail {

// ReadArray with the elements' results: false when any element failed.
template <class T>
bool ReadItems(cReadBlock& block, int n, T* p) {
    if constexpr (IS_PLAIN<T>) {
        ReadArray(block, n, p);
        return true;
    } else {
        bool ok = true;
        for (int i = 0; i < n; ++i) ok = cStreamRead(block, p[i]) && ok;
        return ok;
    }
}

// Resizes to n with copies of a default item. Storage that cannot be had (the pool reports it)
// leaves the array empty and abandons the stream: its items would be read as what follows.
template <class T, class TStream>
bool ResizeForRead(cArray<T>& array, int n, TStream& stream) {
    const T proto = T();
    array.SetSize(n, proto);
    if (array.GetSize() == n) return true;
    cStreamAbandon(stream);
    return false;
}

}  // namespace cStreamDetail

template <class T>
int cArray<T>::Write(cWriteBlock& block) const {
    const int n = GetSize();
    block.WriteU32(static_cast<uint32_t>(n));
    WriteArray(block, n, m_pData);
    return n;
}

template <class T>
bool cArray<T>::Read(cReadBlock& block) {
    const uint32_t n = block.ReadU32();
    if (!cStreamCountFits(block, n, cStreamMinBytes<T>())) return false;
    if (!cStreamDetail::ResizeForRead(*this, static_cast<int>(n), block)) return false;
    return cStreamDetail::ReadItems(block, static_cast<int>(n), m_pData);
}

template <class T>
int cArray<T>::Transfer(cBitStreamWriter& stream) const {
    const int n = GetSize();
    stream.TransferS(n, 32, true);
    if constexpr (cStreamDetail::IS_PLAIN<T>) {
        cBitStreamWriter::cRun run(stream);  // plain items: one run, the cursor in registers
        for (int i = 0; i < n; ++i) cStreamDetail::TransferPlain(run, m_pData[i]);
    } else {
        for (int i = 0; i < n; ++i) cStreamTransfer(stream, m_pData[i]);
    }
    return n;
}

template <class T>
bool cArray<T>::ReadBits(cBitStreamReader& stream) {
    const int32_t n = stream.ReadS(32, true);
    if (!cStreamCountFits(stream, n, cStreamMinBits<T>())) return false;
    if (!cStreamDetail::ResizeForRead(*this, n, stream)) return false;
    bool ok = true;
    for (int i = 0; i < n; ++i) ok = cStreamReadBits(stream, m_pData[i]) && ok;
    return ok;
}
