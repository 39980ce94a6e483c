/*
 * Copies a pack's directory out of its raw bytes and links it in place, with test bytes made by a
 * fixed formula. The pack works on buffers this object owns, so they must outlive the link.
 */
#pragma once
// Test helper: a pack built by the project's writer, its directory linked (and indexed) in memory.

#include <cstring>
#include <string>
#include <vector>

#include "ccore/cpackfile.h"
#include "cpackwriter.h"

class cLinkedPack {
public:
    // Links the directory of the pack bytes; Reason() tells why when it fails.
    bool Load(const std::vector<uint8_t>& pack, bool indexed = true) {
        cPackFile::cHeader header;
        if (!cPackFile::ParseHeader(pack.data(), static_cast<uint32_t>(pack.size()), pack.size(), &header,
                                    &m_pReason))
            return false;
        size_t at = static_cast<size_t>(header.m_nDirectoryBlock) * header.m_nBlockSize;
        // Rounds up to whole words, so 10 bytes take 3; word storage also keeps the directory
        // 4-aligned.
        m_directory.assign((header.m_nDirectorySize + 3) / 4, 0);
        std::memcpy(m_directory.data(), pack.data() + at, header.m_nDirectorySize);
        if (!m_pack.Link(reinterpret_cast<uint8_t*>(m_directory.data()), header, pack.size(), &m_pReason))
            return false;
        if (indexed) {
            m_index.assign(m_pack.GetIndexSize() / 4 + 1, 0);
            m_pack.BuildIndex(m_index.data());
        }
        return true;
    }
    // Unlinks while the vectors still exist; they free the memory, so the returned pointers are
    // dropped.
    ~cLinkedPack() {
        uint8_t* directory;
        void* index;
        m_pack.Unlink(&directory, &index);
    }
    cPackFile& Pack() { return m_pack; }
    std::string Reason() const { return m_pReason ? m_pReason : ""; }

private:
    cPackFile m_pack;
    std::vector<uint32_t> m_directory;
    std::vector<uint32_t> m_index;
    const char* m_pReason = nullptr;
};

inline std::vector<uint8_t> cTestBytes(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    // Without i >> 8 the run would repeat every 256 bytes; with it, byte 256 is seed + 1.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 31 + (i >> 8));
    return v;
}
