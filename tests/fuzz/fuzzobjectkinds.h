#pragma once
// The classes the object fuzz targets read through the object-file path, in the order the input's
// first byte picks them, shared with the seed writer (kg_fuzzseeds) so that a seed's first byte
// names its class. Abstract classes are read through the least concrete class that completes them.

#include <cstddef>
#include <tuple>
#include <utility>

// Calls f.template operator()<T>() for the kind-th type of the tuple (kind modulo its size).
template <class Kinds, class F, size_t... I>
void FuzzVisitKind(size_t kind, F&& f, std::index_sequence<I...>) {
    ((kind == I ? (f.template operator()<std::tuple_element_t<I, Kinds>>(), 0) : 0), ...);
}
template <class Kinds, class F>
void FuzzVisitKind(size_t kind, F&& f) {
    constexpr size_t n = std::tuple_size_v<Kinds>;
    FuzzVisitKind<Kinds>(kind % n, f, std::make_index_sequence<n>());
}
// Calls f.template operator()<T>(index) for every type of the tuple.
template <class Kinds, class F, size_t... I>
void FuzzForEachKind(F&& f, std::index_sequence<I...>) {
    (f.template operator()<std::tuple_element_t<I, Kinds>>(I), ...);
}
template <class Kinds, class F>
void FuzzForEachKind(F&& f) {
    FuzzForEachKind<Kinds>(f, std::make_index_sequence<std::tuple_size_v<Kinds>>());
}
