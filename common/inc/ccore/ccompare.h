#pragma once
// Three-way comparison through the element type's less-than alone: the
// priority queues and sorted sets order their items only through it.

// -1 when a < b, else 1 when b < a, else 0 (equal or unordered).
template <class T>
inline int cCompare(const T& a, const T& b) {
    if (a < b) return -1;
    if (b < a) return 1;
    return 0;
}
