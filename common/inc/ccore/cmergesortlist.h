#pragma once
// Bottom-up merge sort of a circular doubly linked list threaded through its items: runs of 1, 2,
// 4, ... are merged until one run is left. It neither recurses nor allocates and rewrites only the
// two links of each item. comp(a, b) < 0 takes the left run's item; 0 or more takes the right
// run's, so equal items from different runs come out later run first.

// The new head of the sorted ring (null for a null head). TNext and TPrev name the item's links.
template <class T, T* T::*TNext, T* T::*TPrev, class TCompare>
T* MergeSortList(T* head, TCompare comp) {
    if (!head) return nullptr;
    for (int k = 1;; k *= 2) {
        T* left = head;
        T* first = nullptr;
        T* last = nullptr;
        int merges = 0;
        bool done = false;
        while (!done) {
            ++merges;
            // Cut a left run of up to k items, then a right run of up to k items.
            T* right = left;
            int leftSize = 0;
            while (leftSize < k && !done) {
                ++leftSize;
                right = right->*TNext;
                done = right == head;
            }
            int rightSize = done ? 0 : k;
            while (leftSize > 0 || (rightSize > 0 && !done)) {
                T* take;
                if (leftSize == 0 || (rightSize > 0 && !done && comp(*left, *right) >= 0)) {
                    take = right;
                    right = right->*TNext;
                    --rightSize;
                    done = right == head;
                } else {
                    take = left;
                    left = left->*TNext;
                    --leftSize;
                }
                if (last) {
                    last->*TNext = take;
                } else {
                    first = take;
                }
                take->*TPrev = last;
                last = take;
            }
            left = right;
        }
        last->*TNext = first;
        first->*TPrev = last;
        if (merges <= 1) return first;
        head = first;
    }
}
