#pragma once
// A GUID typed by the class of the object it names: the same two halves, no storage or behaviour
// of its own; the type only keeps GUIDs of different classes apart in signatures.

#include "ccore/cguid.h"

template <class T>
class cTypedGUID : public cGUID {
public:
    using cGUID::cGUID;
    constexpr cTypedGUID() = default;
    constexpr explicit cTypedGUID(const cGUID& guid) : cGUID(guid) {}
};
