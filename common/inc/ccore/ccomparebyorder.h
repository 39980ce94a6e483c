#pragma once
// Comparison object for QuickSort through the element's own operators.

template <class T>
class CompareByOrder {
public:
    // -1 when a < b, 0 when a == b, 1 otherwise (less-than tested first).
    int operator()(const T& a, const T& b) const {
        if (a < b) return -1;
        if (a == b) return 0;
        return 1;
    }
};
