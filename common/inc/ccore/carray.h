#pragma once
// The general array: exactly as many items as its size, stored in the memory
// pool that contains the array object itself, so the pool's accounting covers
// it without any pool named at the call site. The array object is one
// pointer; the count lives in a header word just before element 0 (bits 0-29
// the count, bits 30-31 the alignment pad in words), and an empty array owns
// no block. Every size change allocates a block of exactly the new size,
// copies and releases the old one. Items are only ever copies (of old items,
// of a prototype or of another array's items), never default-constructed.
//
// Layouts: for alignments up to 4 the block is the header and the items; for
// larger alignments (8 for pointers on this host, 16 for vectors) the block
// has alignment extra bytes and element 0 sits on the first multiple of the
// alignment at least 4 bytes in, the skipped words counted in the pad field.

#include <cstddef>
#include <cstdint>
#include <new>

#include "ccore/cassert.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/cscratchitem.h"

class cWriteBlock;
class cReadBlock;
class cBitStreamWriter;
class cBitStreamReader;

template <class T>
class cArray {
    static_assert(alignof(T) <= 16, "the pad field holds at most 3 words");

public:
    static constexpr uint32_t SIZE_MASK = 0x3FFFFFFF;
    static constexpr int PAD_SHIFT = 30;

    // Empty array: no block.
    cArray() : m_pData(nullptr) {}
    // Deep copy; the storage comes from the pool that contains the new array.
    cArray(const cArray& other) : m_pData(nullptr) { *this = other; }
    ~cArray() { Free(); }

    // Deep copy. Equal sizes assign item by item in place (no allocation); otherwise the
    // old block goes and a new one comes from the pool containing this array.
    cArray& operator=(const cArray& other) {
        const int n = other.GetSize();
        if (n == GetSize()) {
            for (int i = 0; i < n; ++i) m_pData[i] = other.m_pData[i];
            return *this;
        }
        Free();
        T* pNew = AllocateStorage(n);
        if (pNew)
            for (int i = 0; i < n; ++i) new (pNew + i) T(other.m_pData[i]);
        m_pData = pNew;
        return *this;
    }

    // Number of items (the header without its pad bits); 0 when empty.
    int GetSize() const { return m_pData ? int(Header(m_pData) & SIZE_MASK) : 0; }
    // Element 0, null when empty.
    T* GetData() const { return m_pData; }

    // Item nIndex; an index outside 0 .. size - 1 is reported and gives a scratch item.
    T& operator[](int nIndex) {
        // clang-format off
        cASSERT(( nIndex >= 0 ) && ( nIndex < GetSize( ) ));
        // clang-format on
        return nIndex >= 0 && nIndex < GetSize() ? m_pData[nIndex] : cScratchItem<T>();
    }
    const T& operator[](int nIndex) const {
        // clang-format off
        cASSERT(( nIndex >= 0 ) && ( nIndex < GetSize( ) ));
        // clang-format on
        return nIndex >= 0 && nIndex < GetSize() ? m_pData[nIndex] : cScratchItem<T>();
    }
    // Item nIndex, the index tested as a signed number against the size.
    T& operator[](unsigned nIndex) {
        // clang-format off
        cASSERT(( int ) nIndex < GetSize( ));
        // clang-format on
        return int(nIndex) >= 0 && int(nIndex) < GetSize() ? m_pData[nIndex] : cScratchItem<T>();
    }
    const T& operator[](unsigned nIndex) const {
        // clang-format off
        cASSERT(( int ) nIndex < GetSize( ));
        // clang-format on
        return int(nIndex) >= 0 && int(nIndex) < GetSize() ? m_pData[nIndex] : cScratchItem<T>();
    }

    // Resizes to exactly n items: the first items kept, new ones copied from proto (which may
    // be an item of this array); n of 0 or less empties. The same size changes nothing.
    void SetSize(int n, const T& proto) {
        const int old = GetSize();
        if (n == old) return;
        T* pNew = AllocateStorage(n);
        if (pNew)
            for (int i = 0; i < n; ++i) new (pNew + i) T(i < old ? m_pData[i] : proto);
        Free();
        m_pData = pNew;
    }
    // Appends a copy of value (a new block on every call).
    void Add(const T& value) { SetSize(GetSize() + 1, value); }

    // Removes item nIndex, keeping the order of the others; a bad index is reported and ignored.
    void Remove(int nIndex) {
        const int n = GetSize();
        // clang-format off
        cASSERT(( nIndex >= 0 ) && ( nIndex < GetSize( ) ));
        // clang-format on
        if (nIndex < 0 || nIndex >= n) return;
        T* pNew = AllocateStorage(n - 1);
        if (pNew)
            for (int i = 0, o = 0; i < n; ++i)
                if (i != nIndex) new (pNew + o++) T(m_pData[i]);
        Free();
        m_pData = pNew;
    }

    // Copy-constructs item nIndex in place from value: no bounds check, nothing destroyed.
    void ConstructAt(int nIndex, const T& value) { new (m_pData + nIndex) T(value); }

    // Destroys every item in index order and releases the block; the array is empty after.
    void Free() {
        const int n = GetSize();
        for (int i = 0; i < n; ++i) m_pData[i].~T();
        if (m_pData) {
            void* start = BlockStart(m_pData);
            if (cMemPool* pPool = cMemPool::GetPool(start)) pPool->GetAllocator()->Free(start);
        }
        m_pData = nullptr;
    }

    // Raw storage for n items with the header written and no item constructed; null for
    // n < 1, for an array in no pool (reported) and when the pool has no room (reported
    // by its allocator).
    T* AllocateStorage(int n) {
        if (n < 1) return nullptr;
        cASSERTMSG(uint32_t(n) <= SIZE_MASK, "Array size must stay below 2^30.");
        if (uint32_t(n) > SIZE_MASK) return nullptr;
        cMemPool* pPool = cMemPool::GetPool(this);
        cASSERTMSG(pPool != NULL, "Array must be contained within a pool.");
        if (!pPool) return nullptr;
        const size_t bytes = HeadRoom() + size_t(n) * sizeof(T);
        void* block = pPool->GetAllocator()->Alloc(bytes, BlockAlignment(), TagFile(), TagLine(__LINE__));
        if (!block) return nullptr;
        const uintptr_t start = reinterpret_cast<uintptr_t>(block);
        const uintptr_t first =
            IsPadded() ? (start + 4 + alignof(T) - 1) & ~uintptr_t(alignof(T) - 1) : start + 4;
        const uint32_t pad = IsPadded() ? uint32_t((first - start) / 4 - 1) : 0;
        *reinterpret_cast<uint32_t*>(first - 4) = uint32_t(n) | (pad << PAD_SHIFT);
        return reinterpret_cast<T*>(first);
    }

    // The element type's alignment.
    static unsigned GetAlignment() { return alignof(T); }

    // Stream forms, defined in "ccore/cstreamops.h" (include it where they are used).
    // u32 count, then the items in their own form (runs of plain items in one write); the count.
    int Write(cWriteBlock& block) const;
    // Reads that form in place: the storage stays when the count equals the size. A count above
    // 2^30 - 1 or one whose items cannot fit the bytes left in the block fails the read (logged,
    // the file marked damaged) and leaves the array as it was.
    bool Read(cReadBlock& block);
    // The count as a signed 32-bit transfer in the short form, then each item's transfer; the count.
    int Transfer(cBitStreamWriter& stream) const;
    // Reads that form; a negative count, one above 2^30 - 1, or one whose items cannot fit the bits
    // left fails the read (logged, the rest of the stream consumed) and leaves the array as it was.
    bool ReadBits(cBitStreamReader& stream);

private:
    static bool IsPadded() { return alignof(T) > 4; }
    // Bytes in front of the items in the worst case: the header, or the alignment.
    static size_t HeadRoom() { return IsPadded() ? alignof(T) : 4; }
    // Padded blocks take the allocator's default alignment; others the element's, at least 4.
    static uint32_t BlockAlignment() { return IsPadded() || alignof(T) < 4 ? 4 : uint32_t(alignof(T)); }
    static uint32_t Header(const T* data) { return reinterpret_cast<const uint32_t*>(data)[-1]; }
    static void* BlockStart(T* data) {
        const uint32_t pad = IsPadded() ? Header(data) >> PAD_SHIFT : 0;
        return reinterpret_cast<uint8_t*>(data) - 4 - 4 * pad;
    }
#if defined(KG_FINAL)
    static const char* TagFile() { return nullptr; }
    static int TagLine(int) { return 0; }
#else
    static const char* TagFile() { return cSOURCE_FILE; }
    static int TagLine(int line) { return line; }
#endif

    T* m_pData;
};
