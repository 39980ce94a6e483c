#pragma once
// In-place sorts with a comparison object passed by value; neither recurses
// nor allocates, and neither is stable.
//
// QuickSort: comp(a, b) < 0 when a goes before b, 0 when equal, > 0 after.
// Ranges of up to 8 items go to a selection sort; longer ones are split
// around a median of three, leaving the items equal to the pivot out of both
// parts. The larger part is pushed and the smaller continued, so the pending
// ranges (at most log2(count / 9) + 1 < 30 of them) fit a fixed stack.
//
// HeapSort: comp(a, b) true when a goes before b.

#include <cstddef>

#include "ccore/cnumeric.h"

// Selection sort of lo .. hi inclusive: each pass swaps the first of the equal maxima to the end.
template <class T, class TCompare>
void ShortSort(T* lo, T* hi, TCompare comp) {
    while (hi > lo) {
        T* max = lo;
        for (T* p = lo + 1; p <= hi; ++p)
            if (comp(*p, *max) > 0) max = p;
        Swap(*max, *hi);
        --hi;
    }
}

namespace cSortDetail {
inline constexpr int SORT_SHORT_RANGE = 8;
inline constexpr int SORT_STACK_SIZE = 30;

// The sort is bound by mispredicted branches, so the helpers below keep the
// comparisons of the plain loops, in the same order, with fewer other branches.

// First position from p up to last whose item goes after the pivot's, or last + 1.
template <class T, class TCompare>
inline ptrdiff_t ScanUp(T* items, ptrdiff_t p, ptrdiff_t last, ptrdiff_t pivot, TCompare& comp) {
    const T& v = items[pivot];
    for (; last - p >= 3; p += 4) {  // one bound test per four items
        if (comp(items[p], v) > 0) return p;
        if (comp(items[p + 1], v) > 0) return p + 1;
        if (comp(items[p + 2], v) > 0) return p + 2;
        if (comp(items[p + 3], v) > 0) return p + 3;
    }
    while (p <= last && comp(items[p], v) <= 0) ++p;
    return p;
}

// First position from p down to first whose item does not go after the pivot's, or first - 1.
template <class T, class TCompare>
inline ptrdiff_t ScanDown(T* items, ptrdiff_t p, ptrdiff_t first, ptrdiff_t pivot, TCompare& comp) {
    const T& v = items[pivot];
    for (; p - first >= 3; p -= 4) {
        if (comp(items[p], v) <= 0) return p;
        if (comp(items[p - 1], v) <= 0) return p - 1;
        if (comp(items[p - 2], v) <= 0) return p - 2;
        if (comp(items[p - 3], v) <= 0) return p - 3;
    }
    while (p >= first && comp(items[p], v) > 0) --p;
    return p;
}

// ShortSort of exactly N items: constant bounds let the loops unroll and the running
// maximum live in a conditional move.
template <int N, class T, class TCompare>
inline void ShortSortFixed(T* lo, TCompare& comp) {
#pragma GCC unroll 8
    for (int last = N - 1; last > 0; --last) {
        T* max = lo;
#pragma GCC unroll 8
        for (int i = 1; i <= last; ++i) max = comp(lo[i], *max) > 0 ? lo + i : max;
        Swap(*max, lo[last]);
    }
}

// ShortSort of lo .. lo + size - 1 for 2 to 8 items.
template <class T, class TCompare>
inline void ShortSortRange(T* lo, ptrdiff_t size, TCompare& comp) {
    switch (size) {
        case 2:
            ShortSortFixed<2>(lo, comp);
            break;
        case 3:
            ShortSortFixed<3>(lo, comp);
            break;
        case 4:
            ShortSortFixed<4>(lo, comp);
            break;
        case 5:
            ShortSortFixed<5>(lo, comp);
            break;
        case 6:
            ShortSortFixed<6>(lo, comp);
            break;
        case 7:
            ShortSortFixed<7>(lo, comp);
            break;
        default:
            ShortSortFixed<8>(lo, comp);
            break;
    }
}

// Splits lo .. hi around the median of three into lo .. right and left .. hi, leaving the
// items equal to the pivot out of both parts.
template <class T, class TCompare>
inline void Partition(T* items, ptrdiff_t lo, ptrdiff_t hi, TCompare& comp, ptrdiff_t& left,
                      ptrdiff_t& right) {
    ptrdiff_t mid = lo + (hi - lo + 1) / 2;
    if (comp(items[lo], items[mid]) > 0) Swap(items[lo], items[mid]);
    if (comp(items[lo], items[hi]) > 0) Swap(items[lo], items[hi]);
    if (comp(items[mid], items[hi]) > 0) Swap(items[mid], items[hi]);
    left = lo;
    right = hi;
    for (;;) {
        // Each cursor moves at least once; the left one passes the pivot without comparing it.
        if (mid > left) left = ScanUp(items, left + 1, mid - 1, mid, comp);
        if (mid <= left) left = ScanUp(items, left + 1, hi, mid, comp);
        right = ScanDown(items, right - 1, mid + 1, mid, comp);
        if (right < left) break;
        Swap(items[left], items[right]);
        if (mid == right) mid = left;  // the pivot moved
    }
    ++right;
    if (mid < right) {
        do --right;
        while (right > mid && comp(items[right], items[mid]) == 0);
    }
    if (mid >= right) {
        do --right;
        while (right > lo && comp(items[right], items[mid]) == 0);
    }
}
}  // namespace cSortDetail

// Sorts count items ascending by comp.
template <class T, class TCompare>
void QuickSort(T* items, unsigned int count, TCompare comp) {
    using cSortDetail::SORT_SHORT_RANGE;
    if (count < 2) return;
    // Positions are signed offsets from items, so a cursor one step outside the range stays a number.
    ptrdiff_t loStack[cSortDetail::SORT_STACK_SIZE], hiStack[cSortDetail::SORT_STACK_SIZE];
    int depth = 0;
    ptrdiff_t lo = 0, hi = ptrdiff_t(count) - 1;
    for (;;) {
        const ptrdiff_t size = hi - lo + 1;
        if (size <= SORT_SHORT_RANGE) {
            cSortDetail::ShortSortRange(items + lo, size, comp);
        } else {
            ptrdiff_t left, right;
            cSortDetail::Partition(items, lo, hi, comp, left, right);
            if (right - lo >= hi - left) {
                if (lo < right) {
                    loStack[depth] = lo;
                    hiStack[depth++] = right;
                }
                if (left < hi) {
                    lo = left;
                    continue;
                }
            } else {
                if (left < hi) {
                    loStack[depth] = left;
                    hiStack[depth++] = hi;
                }
                if (lo < right) {
                    hi = right;
                    continue;
                }
            }
        }
        if (depth == 0) return;
        --depth;
        lo = loStack[depth];
        hi = hiStack[depth];
    }
}

// Sifts item k down the heap of the first n items; comp(a, b) true when a goes before b.
template <class T, class TCompare>
void SiftDown(T* items, int k, int n, TCompare& comp) {
    T held = static_cast<T&&>(items[k]);
    int c = 2 * k + 1;
    while (c < n) {
        if (c + 1 < n && comp(items[c], items[c + 1])) ++c;
        if (!comp(held, items[c])) break;
        items[k] = static_cast<T&&>(items[c]);
        k = c;
        c = 2 * c + 1;
    }
    items[k] = static_cast<T&&>(held);
}

// Sorts count items so that the items comp puts first come first.
template <class T, class TCompare>
void HeapSort(T* items, int count, TCompare comp) {
    for (int k = count - 1; k >= 0; --k) SiftDown(items, k, count, comp);
    for (int i = count - 1; i > 0; --i) {
        Swap(items[0], items[i]);
        SiftDown(items, 0, i, comp);
    }
}
