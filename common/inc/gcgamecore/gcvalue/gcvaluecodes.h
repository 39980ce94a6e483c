#pragma once
// The code table of a value whose behaviour is "operation, option or query code -> a reading (and,
// for some, an assignment)": one constexpr table of entries, each a code and one or two small
// functions over the value, declared in the class's .cpp:
//
//     constexpr gcValueCode<float (*)(float)> ENTRIES[] = {{0, &Not}, {1, &Abs}, ...};
//     constexpr gcValueCodeTable CODES(ENTRIES);
//     ...
//     if (const auto* entry = CODES.Find(m_nOperation)) return entry->m_pRead(x);
//     return 0.0f;
//
// Entries stand at the index of their code, so lookup is an index, not a search; a code the data
// does not use is listed with null functions. The table is checked when it is compiled: an entry out
// of place does not build. A code outside the table (Find gives null, or the entry's function is
// null) reads 0.0, and assigning it does nothing or gives the read-only report of the class.

#include <cstddef>
#include <cstdint>

// One code: its reading, and its assignment where the class assigns.
template <class Read, class Assign = std::nullptr_t>
struct gcValueCode {
    uint32_t m_nCode;
    Read m_pRead = nullptr;
    Assign m_pAssign = nullptr;
};

// Reached only while a table is being compiled with an entry out of place, which stops the build.
void gcValueCodeOutOfPlace();

template <class Entry, std::size_t N>
class gcValueCodeTable {
public:
    // The table of the entries, entry i having code i.
    consteval explicit gcValueCodeTable(const Entry (&entries)[N]) {
        for (std::size_t i = 0; i < N; ++i) {
            if (entries[i].m_nCode != i) gcValueCodeOutOfPlace();
            m_entries[i] = entries[i];
        }
    }

    // The entry of the code; null outside the table.
    constexpr const Entry* Find(uint32_t code) const { return code < N ? &m_entries[code] : nullptr; }
    // The number of codes.
    static constexpr std::size_t SIZE = N;

private:
    Entry m_entries[N] = {};
};
