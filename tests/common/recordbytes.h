#pragma once
// Test helper: a record laid by hand, as an older writer stored it: blocks (begin magic, end offset,
// version ... padding, end magic), plain values, owned objects as their type id followed by their
// block, -1 for an empty one, and null handle references. Blocks begin 4-aligned; the end offsets
// are made absolute when the bytes are written into a file.
//
//     cRecordBytes bytes;
//     bytes.Block(2).Block(1).Block(1).End().End().U32(8).NoObject().End();
//     bytes.WriteTo(file);

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "ccore/cfile.h"
#include "ccore/cwriteblock.h"

class cRecordBytes {
public:
    // Opens a block of the version at the next 4-aligned offset.
    cRecordBytes& Block(uint32_t version) {
        Pad();
        U32(cWriteBlock::MAGICNUMBER_BEGIN);
        m_open.push_back(m_bytes.size());
        U32(0);
        return U32(version);
    }
    // Pads the innermost open block to 4 bytes and closes it.
    cRecordBytes& End() {
        EXPECT_FALSE(m_open.empty()) << "End without a block";
        if (m_open.empty()) return *this;
        Pad();
        m_ends.push_back({m_open.back(), uint32_t(m_bytes.size())});
        m_open.pop_back();
        return U32(cWriteBlock::MAGICNUMBER_END);
    }
    cRecordBytes& U32(uint32_t value) { return Put(&value, 4); }
    cRecordBytes& Int(int32_t value) { return Put(&value, 4); }
    cRecordBytes& Float(float value) { return Put(&value, 4); }
    cRecordBytes& U8(uint8_t value) { return Put(&value, 1); }
    cRecordBytes& Bool(bool value) { return U8(value ? 1 : 0); }
    // The type id of an owned object, whose block follows.
    cRecordBytes& Object(int32_t typeId) { return Int(typeId); }
    // An empty owned object.
    cRecordBytes& NoObject() { return Int(-1); }
    // A handle reference that names nothing.
    cRecordBytes& NullHandle() { return U32(0xFFFFFFFFu); }
    // Bytes as another writer laid them (a handle reference, say).
    cRecordBytes& Bytes(const std::vector<uint8_t>& bytes) { return Put(bytes.data(), bytes.size()); }

    // The bytes with the end offsets as they stand when the record begins at offset start.
    std::vector<uint8_t> At(uint32_t start) const {
        EXPECT_TRUE(m_open.empty()) << "a block is still open";
        EXPECT_EQ(start % 4, 0u);
        std::vector<uint8_t> bytes = m_bytes;
        for (const auto& [field, end] : m_ends) {
            const uint32_t absolute = start + end;
            std::memcpy(bytes.data() + field, &absolute, 4);
        }
        return bytes;
    }
    // Writes the record at the position of a created file.
    void WriteTo(cFile& file) const {
        const std::vector<uint8_t> bytes = At(file.GetCurrentPos());
        file.Write(bytes.data(), uint32_t(bytes.size()));
    }

private:
    cRecordBytes& Put(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + n);
        return *this;
    }
    void Pad() {
        while (m_bytes.size() % 4) m_bytes.push_back(0);
    }

    std::vector<uint8_t> m_bytes;
    std::vector<size_t> m_open;
    std::vector<std::pair<size_t, uint32_t>> m_ends;
};
