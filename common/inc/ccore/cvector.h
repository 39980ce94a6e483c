#pragma once
// Growable vector on the 16-byte aligned C heap, never in a memory pool, so
// it may live anywhere, the stack included. Capacity grows to 1.5 times the
// size rounded up to 4, so appends are amortised; shrinking keeps the block.
// Items are only ever created as copies (of old items or of a prototype).

#include <cstdint>
#include <new>

#include "ccore/cassert.h"
#include "ccore/clog.h"
#include "ccore/cscratchitem.h"
#include "win32/winmem.h"

template <class T>
class cVector {
public:
    // Empty vector: no block, size and capacity 0.
    cVector() : m_pData(nullptr), m_nSize(0), m_nCapacity(0) {}
    // Destroys the items, releases the block and leaves all members zero.
    ~cVector() {
        DestroyRange(m_pData, 0, m_nSize);
        _aligned_free(m_pData);
        m_pData = nullptr;
        m_nSize = 0;
        m_nCapacity = 0;
    }
    cVector(const cVector&) = delete;
    cVector& operator=(const cVector&) = delete;

    // Number of items.
    int GetSize() const { return m_nSize; }
    // Number of items the block holds.
    int GetCapacity() const { return m_nCapacity; }
    // The items (null before the first allocation).
    T* GetData() const { return m_pData; }

    // Item nIndex; an index outside 0 .. size - 1 is reported and gives a scratch item.
    T& operator[](int nIndex) {
        // clang-format off
        cASSERT(( nIndex >= 0 ) && ( nIndex < GetSize( ) ));
        // clang-format on
        if (nIndex < 0 || nIndex >= m_nSize) return cScratchItem<T>();
        return m_pData[nIndex];
    }
    const T& operator[](int nIndex) const { return const_cast<cVector&>(*this)[nIndex]; }

    // Resizes to n items, new ones copied from proto (which may be an item of this vector).
    // A failed allocation is logged and leaves the vector as it was.
    void SetSize(int n, const T& proto) {
        cASSERT(n >= 0);
        const int old = m_nSize;
        if (n == old || n < 0) return;
        T* pOld = m_pData;
        if (n > m_nCapacity && !Grow(n)) return;
        m_nSize = n;
        const bool bMoved = m_pData != pOld;
        // Two plain loops (old items, then prototypes) so that plain items copy as a block.
        if (bMoved)
            for (int i = 0; i < old && i < n; ++i) new (m_pData + i) T(pOld[i]);
        for (int i = old; i < n; ++i) new (m_pData + i) T(proto);
        if (bMoved) {
            DestroyRange(pOld, 0, old);
            _aligned_free(pOld);
        } else {
            DestroyRange(m_pData, n, old);
        }
    }
    // Appends a copy of value (SetSize to size + 1; constant time while the capacity lasts).
    void Add(const T& value) {
        if (m_nSize < m_nCapacity) {
            new (m_pData + m_nSize) T(value);
            ++m_nSize;
            return;
        }
        SetSize(m_nSize + 1, value);
    }

private:
    // Points m_pData at a new block for n items with spare capacity; the old block stays alive.
    bool Grow(int n) {
        const int64_t rounded = (int64_t(n) + 3) & ~int64_t(3);
        const int64_t capacity = rounded + rounded / 2;
        const uint64_t bytes = (uint64_t(capacity) * sizeof(T) + 15) & ~uint64_t(15);
        void* p = capacity <= INT32_MAX ? _aligned_malloc(bytes, 16) : nullptr;
        if (!p) {
            cLogError("cVector: no memory for %i items", n);
            return false;
        }
        m_pData = static_cast<T*>(p);
        m_nCapacity = int(capacity);
        return true;
    }
    static void DestroyRange(T* p, int from, int to) {
        for (int i = from; i < to; ++i) p[i].~T();
    }

    T* m_pData;
    int m_nSize;
    int m_nCapacity;
};
