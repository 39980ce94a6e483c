#pragma once
// The geoms a query or a handler passes through: up to MAX_IGNORE entries, each a geom, the one
// collider of it to skip (-1: the whole geom) and whether the entry also covers every geom attached
// below it (up the eDynamicGeom parent chain).

#include <cstdint>

class eGeom;

class eCollisionIgnore {
public:
    static constexpr int MAX_IGNORE = 4;

    struct Entry {
        eGeom* pGeom;
        int32_t nCollider;
        uint8_t bMatchParents;
    };

    eCollisionIgnore() : m_nIgnore(0) {}

    // Appends an entry. A fifth asserts "m_nIgnore < MAX_IGNORE" and is dropped.
    void Add(eGeom* geom, bool matchParents, int collider);
    // The first entry that names the geom (or, with match parents, a geom up its parent chain):
    // true when it covers the whole geom or no collider is asked for; otherwise its collider goes
    // to *collider and the answer is false. *collider is -1 first, and stays so without a match.
    bool IsIgnored(eGeom* geom, int* collider) const;
    void Clear() { m_nIgnore = 0; }

    int GetNumIgnored() const { return m_nIgnore; }
    const Entry& GetEntry(int i) const { return m_entries[i]; }

private:
    static bool Matches(const Entry& entry, eGeom* geom);

    Entry m_entries[MAX_IGNORE];
    int32_t m_nIgnore;
};
