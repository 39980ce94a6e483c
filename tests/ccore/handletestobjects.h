#pragma once
// Test-only objects for the typed-handle suites (type ids TESTTYPE_HANDLES_FIRST..+2), an owner of
// named items for sub-handles, and a table helper that registers objects straight with cManager.

#include <memory>
#include <vector>

#include "ccore/chandlepair.h"
#include "ccore/cmanager.h"
#include "ccore/cobject.h"
#include "ccore/csubhandle.h"
#include "ccore/ctype.h"
#include "common/testtypeids.h"

#define HANDLE_TEST_TYPE(Class, Id)                                                             \
    static cType* Type() {                                                                      \
        static cType* s_pType =                                                                 \
            cType::Register(#Class, #Class, Id, cObject::Type(), nullptr, nullptr, nullptr, 0); \
        return s_pType;                                                                         \
    }                                                                                           \
    cType* GetType() const override { return Type(); }

class cHandleTestObject : public cObject {
public:
    HANDLE_TEST_TYPE(cHandleTestObject, TESTTYPE_HANDLES_FIRST)
};

class cHandleTestOther : public cObject {
public:
    HANDLE_TEST_TYPE(cHandleTestOther, TESTTYPE_HANDLES_FIRST + 1)
};

// Holds a list of items, each with its own pair; an entry may hold no item object. A removed entry
// keeps its place with pair 0, so pairs to it go stale.
class cHandleTestOwner : public cObject {
public:
    HANDLE_TEST_TYPE(cHandleTestOwner, TESTTYPE_HANDLES_FIRST + 2)
    using cItemPair = cHandlePair<cNamed>;
    using cItemHandle = cSubHandle<cHandleTestOwner, cNamed>;

    cItemPair AddItem(cNamed* item) {
        Entry entry{cItemPair(), item};
        entry.pair.Set(static_cast<uint32_t>(m_entries.size()));
        m_entries.push_back(entry);
        return entry.pair;
    }
    void RemoveItem(int index) { m_entries[index] = Entry{}; }

    bool HasSubItem(cItemPair item, int offset) const { return Resolve(item, offset) != nullptr; }
    cNamed* GetSubItem(cItemPair item, int offset) const {
        const Entry* entry = Resolve(item, offset);
        return entry ? entry->item : nullptr;
    }
    cItemHandle GetSubHandle(cItemPair item, int offset) const {
        const Entry* entry = Resolve(item, offset);
        return entry ? cItemHandle(this, entry->pair) : cItemHandle();
    }

private:
    struct Entry {
        cItemPair pair;
        cNamed* item = nullptr;
    };

    const Entry* Resolve(cItemPair item, int offset) const {
        if (item.GetValue() == 0) return nullptr;
        size_t index = static_cast<size_t>(item.GetIndex());
        if (index >= m_entries.size() || m_entries[index].pair != item) return nullptr;
        size_t target = index + static_cast<size_t>(offset);
        if (target >= m_entries.size() || m_entries[target].pair.GetValue() == 0) return nullptr;
        return &m_entries[target];
    }

    std::vector<Entry> m_entries;
};

// Registers objects with the instance table and destroys them (unregistering) at the end.
class cHandleTestTable {
public:
    // A new registered object of class T with the name; null when the table is full.
    template <class T>
    T* Add(const char* name = "") {
        T* object = new T;
        object->SetName(name);
        object->SetGUID(cGUID(0x670, ++m_nGuids));
        if (!cManager::Add(object)) {
            delete object;
            return nullptr;
        }
        m_objects.emplace_back(object);
        return object;
    }
    // Destroys one of the table's objects.
    void Delete(cObject* object) {
        for (auto& held : m_objects)
            if (held.get() == object) held.reset();
    }
    // Registers objects until one of class T lands in the slot (the others fill the rest of the
    // table on the way); null when the table fills up first.
    template <class T>
    T* AddInSlot(int slot) {
        for (int i = 0; i < cManager::MAX_INSTANCES; ++i) {
            T* object = Add<T>("Filler");
            if (!object) return nullptr;
            if (object->GetHandle().GetIndex() == slot) return object;
        }
        return nullptr;
    }

private:
    uint32_t m_nGuids = 0;
    std::vector<std::unique_ptr<cObject>> m_objects;
};
