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

namespace cSortDetail {
inline constexpr int SORT_SHORT_RANGE = 8;
inline constexpr int SORT_STACK_SIZE = 30;
}  // namespace cSortDetail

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
            ShortSort(items + lo, items + hi, comp);
        } else {
            ptrdiff_t mid = lo + size / 2;
            if (comp(items[lo], items[mid]) > 0) Swap(items[lo], items[mid]);
            if (comp(items[lo], items[hi]) > 0) Swap(items[lo], items[hi]);
            if (comp(items[mid], items[hi]) > 0) Swap(items[mid], items[hi]);

            ptrdiff_t left = lo, right = hi;
            for (;;) {
                if (mid > left) {
                    do ++left;
                    while (left < mid && comp(items[left], items[mid]) <= 0);
                }
                if (mid <= left) {
                    do ++left;
                    while (left <= hi && comp(items[left], items[mid]) <= 0);
                }
                do --right;
                while (right > mid && comp(items[right], items[mid]) > 0);
                if (right < left) break;
                Swap(items[left], items[right]);
                if (mid == right) mid = left;
            }

            // Leave the items equal to the pivot out of both parts.
            ++right;
            if (mid < right) {
                do --right;
                while (right > mid && comp(items[right], items[mid]) == 0);
            }
            if (mid >= right) {
                do --right;
                while (right > lo && comp(items[right], items[mid]) == 0);
            }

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
