#pragma once
// The record of the streams fuzz target: arrays of floats, of arrays of 8-bit values, of names and
// of 16-bit values, streamed in that order through a block or a bit stream alike; its seeds are
// this record streamed out.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cname.h"
#include "ccore/cstreamops.h"

struct cFuzzStreamRecord {
    cArray<float> floats;
    cArray<cArray<int8_t>> nested;
    cArray<cName> names;
    cArray<uint16_t> shorts;

    // n items in each array.
    void Fill(int n) {
        floats.SetSize(n, 2.5f);
        nested.SetSize(n, cArray<int8_t>());
        names.SetSize(n, cName("x"));
        shorts.SetSize(n, 7);
    }
    template <class TStream>
    void ReadFrom(TStream& stream) {
        stream >> floats >> nested >> names >> shorts;
    }
    template <class TStream>
    void WriteTo(TStream& stream) const {
        stream << floats << nested << names << shorts;
    }
    // Whether no array holds more items than input of room units (bits or bytes) could give, one
    // left as it was aside.
    bool Within(int before, uint32_t room) const {
        const int sizes[] = {floats.GetSize(), nested.GetSize(), names.GetSize(), shorts.GetSize()};
        for (int n : sizes)
            if (n < 0 || (n != before && static_cast<uint32_t>(n) > room)) return false;
        return true;
    }
};
