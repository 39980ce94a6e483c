#pragma once
// The identity of a contact across physics steps: the feature word of each side, the sub-shape
// word and a reserved word. The collision pair matches last step's contact by the two feature
// words (one 32-bit value) and the sub-shape word; nothing reads the fields apart.

#include <cstdint>
#include <cstring>

struct eCollisionFeatureKey {
    // One side's word: support type in bits 0-2, first index in bits 3-8, second in bits 9-14.
    static uint16_t MakeFeature(int type, int first, int second) {
        return static_cast<uint16_t>((type & 7) | ((first & 63) << 3) | ((second & 63) << 9));
    }

    // Both feature words; the sub-shape word is cleared. One 8-byte store, so that a copy of the key
    // right after reads it back whole.
    void Set(uint16_t featureA, uint16_t featureB) {
        SetFeatures(uint32_t(featureA) | (uint32_t(featureB) << 16));
    }
    // Both feature words as one value (side A in the low half); the sub-shape word is cleared.
    void SetFeatures(uint32_t features) {
        const uint64_t all = features;
        std::memcpy(m_nWords, &all, sizeof(all));
    }
    // Zero in every word.
    void Clear() { Set(0, 0); }

    uint16_t GetFeatureA() const { return m_nWords[0]; }
    uint16_t GetFeatureB() const { return m_nWords[1]; }
    // Low byte side A's sub-shape index, high byte side B's.
    uint16_t GetSubShapes() const { return m_nWords[2]; }
    void SetSubShapes(uint16_t word) { m_nWords[2] = word; }

    // Equal feature words and sub-shape words; the reserved word is ignored.
    bool operator==(const eCollisionFeatureKey& other) const {
        return m_nWords[0] == other.m_nWords[0] && m_nWords[1] == other.m_nWords[1] &&
               m_nWords[2] == other.m_nWords[2];
    }
    bool operator!=(const eCollisionFeatureKey& other) const { return !(*this == other); }

    uint16_t m_nWords[4];
};
static_assert(sizeof(eCollisionFeatureKey) == 8, "four 16-bit words");
