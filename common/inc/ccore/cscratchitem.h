#pragma once
// The item that a container's checked access gives after a failed index
// assertion: a real object, so that a caller who ignores the report writes
// into it instead of outside the container's storage.

// One default-constructed item of T per type, shared by all containers of T.
template <class T>
inline T& cScratchItem() {
    static T s_item{};
    return s_item;
}
