#pragma once
// Helpers for the stream tests: one-block object files written and read back, and values that
// live inside a memory pool (arrays and owning pointers take their memory from the pool that
// holds them).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "ccore/cfile.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/creadblock.h"
#include "ccore/cwriteblock.h"
#include "common/scratchdir.h"

// A file holding one block: its content is what the test writes.
class cBlockFile {
public:
    // The offset of the block's content in the file: file header, block header.
    static constexpr uint32_t CONTENT = 20;

    explicit cBlockFile(const char* name = "stream.obj") : m_path(m_dir / name) {}

    // Writes a file whose one block of the version holds what fields writes.
    template <class F>
    void Write(uint32_t version, F&& fields) {
        cFile file;
        ASSERT_TRUE(file.Create(m_path.c_str()));
        {
            cWriteBlock block(file, version);
            fields(block);
            m_nWritten = file.GetCurrentPos() - CONTENT;
        }
        file.Close();
    }
    // Opens the block with the code version and hands it to fields.
    template <class F>
    void Read(uint32_t codeVersion, F&& fields) {
        cFile file;
        ASSERT_TRUE(file.Open(m_path.c_str()));
        {
            cReadBlock block(file, codeVersion, true);
            fields(block);
            block.End();
        }
        file.Close();
    }
    // The bytes the fields wrote (the block's padding left out).
    std::vector<uint8_t> Content() const {
        std::ifstream in(m_path, std::ios::binary);
        std::vector<uint8_t> all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (all.size() < CONTENT + m_nWritten) return {};
        return {all.begin() + CONTENT, all.begin() + CONTENT + m_nWritten};
    }
    // The content as 32-bit words.
    std::vector<uint32_t> Words() const {
        std::vector<uint8_t> bytes = Content();
        std::vector<uint32_t> words(bytes.size() / 4);
        if (!words.empty()) std::memcpy(words.data(), bytes.data(), words.size() * 4);
        return words;
    }
    // The content as floats.
    std::vector<float> Floats() const {
        std::vector<uint8_t> bytes = Content();
        std::vector<float> values(bytes.size() / 4);
        if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * 4);
        return values;
    }
    const std::string& Path() const { return m_path; }

private:
    cScratchDir m_dir;
    std::string m_path;
    uint32_t m_nWritten = 0;
};

// A T constructed inside a pool for the helper's lifetime.
template <class T>
class cPooled {
public:
    template <class... TArgs>
    explicit cPooled(cMemPool& pool, TArgs&&... args)
        : m_p(new (pool.GetAllocator()->Alloc(sizeof(T), alignof(T) < 4 ? 4 : alignof(T), "test", __LINE__))
                  T(static_cast<TArgs&&>(args)...)) {}
    ~cPooled() {
        m_p->~T();
        cMemFree(m_p);
    }
    cPooled(const cPooled&) = delete;
    cPooled& operator=(const cPooled&) = delete;
    T& operator*() const { return *m_p; }
    T* operator->() const { return m_p; }
    T* Get() const { return m_p; }

private:
    T* m_p;
};
