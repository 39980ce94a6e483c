#pragma once
// One profiled site: its name and its blocks, one per measured object (null for the site's own
// block), ordered by the object's address. Groups sit in a process-wide list, newest first.
// Primary thread only.

#include <cstdint>

#include "ccore/csortedset.h"

class cBase;
class cProfileBlock;

class cProfileGroup {
public:
    // A (key, block) entry of the group's set, ordered by the key's address.
    struct cEntry {
        const cBase* m_pKey;
        cProfileBlock* m_pBlock;
        bool operator<(const cEntry& other) const {
            return reinterpret_cast<uintptr_t>(m_pKey) < reinterpret_cast<uintptr_t>(other.m_pKey);
        }
    };
    using cBlockSet = cSortedSet<cEntry>;

    // A group of the site name (kept, not copied), put at the head of the list of groups.
    explicit cProfileGroup(const char* name);
    // Deletes every block and leaves the list.
    ~cProfileGroup();
    cProfileGroup(const cProfileGroup&) = delete;
    cProfileGroup& operator=(const cProfileGroup&) = delete;

    // The site's name.
    const char* GetName() const { return m_sName; }
    // The next older group, null after the oldest.
    cProfileGroup* GetNext() const { return m_pNext; }
    // The newest group, null when there is none.
    static cProfileGroup* GetFirst() { return s_pFirst; }

    // The block of key (null for the group's own), or null when it has none.
    cProfileBlock* FindBlock(const cBase* key) const;
    // Files block under key; false when the set has no room (the block is then not the group's).
    bool AddBlock(const cBase* key, cProfileBlock* block);
    // Deletes every block and empties the set.
    void DeleteBlocks();
    // The blocks, for walking in key order.
    const cBlockSet& GetBlocks() const { return m_blocks; }

private:
    const char* m_sName;
    cProfileGroup* m_pNext;
    cBlockSet m_blocks;

    static inline cProfileGroup* s_pFirst = nullptr;
};
