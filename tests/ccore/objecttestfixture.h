#pragma once
// The fixture of the object-model suites: the data root in a scratch folder, and two factories
// (a writer and a reader), each in a pool of its own that it is the factory of.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/cfilesystem.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cwriteblock.h"
#include "common/scratchdir.h"
#include "objecttestclasses.h"

class ObjectModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.Path().empty());
        ASSERT_TRUE(cCoreRegisterTypes());
        RegisterObjectTestTypes();
        m_sOldRoot = cFileSystem::GetDataRoot();
        cFileSystem::SetDataRoot(m_dir.Path().c_str());
        m_pFactory = NewTestFactory(&m_pool, cGUID(0xFAC, 1));
        m_pReader = NewTestFactory(&m_readerPool, cGUID(0xFAC, 2));
    }
    void TearDown() override {
        delete m_pReader;
        delete m_pFactory;
        cFileSystem::SetDataRoot(m_sOldRoot.c_str());
    }

    // A new object of T in the group under the GUID, named, with the value.
    template <class T>
    T* Make(cGroup* group, const cGUID& guid, const char* name, int value = 0) {
        cMemPool* pool = cMemPool::GetPool(group);
        T* object = static_cast<T*>(group->CreateObject(T::Type(), guid, pool, false, false));
        if (object) {
            object->SetName(name);
            object->m_nValue = value;
        }
        return object;
    }
    // Saves an own-file object (marked dirty first).
    static bool SaveObject(cObject* object) {
        object->SetDirty();
        return object->Save();
    }

    std::string Path(const char* name) const { return m_dir / name; }
    static std::vector<uint8_t> Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void SetBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    static uint32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
        uint32_t w = 0;
        if (at + 4 <= bytes.size()) std::memcpy(&w, bytes.data() + at, 4);
        return w;
    }
    // Turns a written file into the stripped form.
    static void Strip(const std::string& path) {
        std::vector<uint8_t> bytes = Bytes(path);
        const uint32_t magic = cFile::MAGICNUMBER_FILE_ALTERNATE;
        std::memcpy(bytes.data(), &magic, 4);
        SetBytes(path, bytes);
    }
    // A file whose one version-1 block the function fills.
    template <class F>
    void WriteBlockFile(const std::string& path, F&& content) {
        cFile file;
        ASSERT_TRUE(file.Create(path.c_str()));
        cWriteBlock block(file, 1);
        content(block);
        block.End();
        file.Close();
    }
    // Opens the file's one block for the function.
    template <class F>
    void ReadBlockFile(const std::string& path, F&& body) {
        cFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        cReadBlock block(file, 1, true);
        body(block);
        block.End();
        file.Close();
    }

    std::string m_sOldRoot;
    cScratchDir m_dir;
    cStaticMemPool m_pool{"Writer", 0x40000, 0};
    cStaticMemPool m_readerPool{"Reader", 0x40000, 0};
    cTestFactory* m_pFactory = nullptr;
    cTestFactory* m_pReader = nullptr;
};
