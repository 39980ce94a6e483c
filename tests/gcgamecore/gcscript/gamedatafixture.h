#pragma once
// Game-data tests: a pool whose factory holds groups of enumerations, string tables and state
// machines, so that references in records resolve on reading, and object files written and read
// back.

#include <gtest/gtest.h>

#include <string>

#include "ccore/cfactory.h"
#include "ccore/cfile.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctype.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"
#include "common/testtypeids.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcstatemachine.h"
#include "gcgamecore/gcscript/gcstringtable.h"

// The factory of the test pool: one group per referenced class.
class tGameDataFactory : public cFactory {
public:
    static cType* Type() {
        static cType* s_pType =
            cType::Register("tGameDataFactory", "Game Data Factory", TESTTYPE_GAMEDATA_FIRST,
                            cFactory::Type(), nullptr, nullptr, nullptr, 0);
        return s_pType;
    }
    explicit tGameDataFactory(cBase* owner = nullptr) : cFactory(owner) {}
    ~tGameDataFactory() override { DeleteGroups(); }
    cType* GetType() const override { return Type(); }
    void CopyFrom(const cBase*) override {}
    cGroup** GetGroups(int& count) const override {
        count = 3;
        return const_cast<cGroup**>(m_apGroups);
    }

    cGroup* m_apGroups[3] = {};
};

class GameDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pFactory = static_cast<tGameDataFactory*>(Raw<tGameDataFactory>());
        m_pFactory->SetGUID(cGUID(0xFAC, 0x40));
        m_pool.SetFactory(m_pFactory);
        m_pFactory->m_apGroups[0] = Make<gcEnumerationGroup>(m_pFactory);
        m_pFactory->m_apGroups[1] = Make<gcStringTableGroup>(m_pFactory);
        m_pFactory->m_apGroups[2] = Make<gcStateMachineGroup>(m_pFactory);
    }
    void TearDown() override {
        m_pool.SetFactory(nullptr);
        delete m_pFactory;
    }

    template <class T>
    T* Make(cBase* owner = nullptr) {
        return static_cast<T*>(cNewObject<T>(&m_pool, owner));
    }
    // An enumeration of the factory with n entries named after names (or "E<i>").
    gcEnumeration* MakeEnumeration(int n, uint32_t guid, const char* name = "Names") {
        auto* names = static_cast<gcEnumeration*>(m_pFactory->m_apGroups[0]->CreateObject(
            gcEnumeration::Type(), cGUID(0xE, guid), &m_pool, false, false));
        names->SetName(name);
        for (int i = 0; i < n; ++i) {
            gcEnumerationEntry* entry = Make<gcEnumerationEntry>(names);
            entry->SetName(("E" + std::to_string(i)).c_str());
            gcEnumerationEntryRef ref;
            names->AddEntry(entry, ref);
        }
        return names;
    }
    // A string table of the factory.
    gcStringTable* MakeTable(uint32_t guid, const char* name = "Table") {
        auto* table = static_cast<gcStringTable*>(m_pFactory->m_apGroups[1]->CreateObject(
            gcStringTable::Type(), cGUID(0x5, guid), &m_pool, false, false));
        table->SetName(name);
        return table;
    }
    // A state machine of the factory.
    gcStateMachine* MakeMachine(uint32_t guid, const char* name = "Machine") {
        auto* machine = static_cast<gcStateMachine*>(m_pFactory->m_apGroups[2]->CreateObject(
            gcStateMachine::Type(), cGUID(0x5A, guid), &m_pool, false, false));
        machine->SetName(name);
        return machine;
    }
    // Writes the object into a file of its own name.
    std::string Save(const cBase& object, const char* name = "object") {
        std::string path = m_dir / name;
        cFile file;
        EXPECT_TRUE(file.Create(path.c_str()));
        object.Write(file);
        file.Close();
        return path;
    }
    // Writes what fields writes to a file.
    template <class F>
    std::string SaveRaw(F&& fields, const char* name = "raw") {
        std::string path = m_dir / name;
        cFile file;
        EXPECT_TRUE(file.Create(path.c_str()));
        fields(file);
        file.Close();
        return path;
    }
    bool Load(cBase& object, const std::string& path) {
        cFile file;
        EXPECT_TRUE(file.Open(path.c_str()));
        const bool ok = object.Read(file, &m_pool);
        file.Close();
        return ok;
    }

    cScratchDir m_dir;
    cStaticMemPool m_pool{"GameData", 0x200000, 0};
    tGameDataFactory* m_pFactory = nullptr;

private:
    template <class T>
    cBase* Raw() {
        void* memory = m_pool.GetAllocator()->Alloc(sizeof(T), alignof(T), cSOURCE_FILE, __LINE__);
        return new (memory) T();
    }
};
