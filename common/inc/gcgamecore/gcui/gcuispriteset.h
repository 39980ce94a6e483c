#pragma once
// A fixed set of sprite references in a control's record: the count (written as the set's size),
// then the references. Reading keeps at most the set's size; a larger count is asserted with the
// set's text and the extra references are read and dropped, so the rest of the block stays in
// place. Slots a smaller count leaves out keep what they held.

#include <cstdint>

#include "ccore/cassert.h"
#include "ccore/chandle.h"
#include "ccore/creadblock.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "eengine/emodels/esprite.h"

template <int LIMIT, const char* ASSERTION>
class gcUISpriteSet {
public:
    static constexpr int SIZE = LIMIT;

    int GetSize() const { return LIMIT; }
    cHandleT<eSprite>& operator[](int index) { return m_ahSprites[index]; }
    const cHandleT<eSprite>& operator[](int index) const { return m_ahSprites[index]; }
    // The sprite of the slot; null for an empty or stale slot or an index outside the set.
    eSprite* Get(int index) const { return index >= 0 && index < LIMIT ? m_ahSprites[index].Get() : nullptr; }
    // The first slot's sprite that resolves; null when none does.
    eSprite* First() const {
        for (const cHandleT<eSprite>& sprite : m_ahSprites)
            if (eSprite* found = sprite.Get()) return found;
        return nullptr;
    }
    void Set(int index, cHandleT<eSprite> sprite) {
        if (index >= 0 && index < LIMIT) m_ahSprites[index] = sprite;
    }

#if !defined(KG_FINAL)
    void Write(cWriteBlock& block) const {
        block.WriteU32(LIMIT);
        for (const cHandleT<eSprite>& sprite : m_ahSprites) block << sprite;
    }
#endif
    bool Read(cReadBlock& block) {
        const uint32_t count = block.ReadU32();
        cASSERTEXPR(count <= uint32_t(LIMIT), ASSERTION, nullptr);
        // Each reference takes at least its 4-byte id.
        if (!cStreamCountFits(block, count, 4)) return false;
        for (uint32_t i = 0; i < count; ++i) {
            if (i < uint32_t(LIMIT)) {
                block >> m_ahSprites[i];
            } else {
                cHandleT<eSprite> dropped;
                block >> dropped;
            }
        }
        return true;
    }

private:
    cHandleT<eSprite> m_ahSprites[LIMIT];
};
