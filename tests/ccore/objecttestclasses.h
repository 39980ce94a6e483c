#pragma once
// Object classes for the object-model tests, registered under the ids of the object suites:
//   cTestThing   an object without own files (its group keeps everything, references carry no
//                contents)
//   cTestAsset   an object with own files in "Textures" as ".txr"; cTestAssetChild derives from it
//   cTestExtra   another own-file class, for groups that a reader no longer has
//   cTestLoose   an object class that no factory holds
// Each holds a value and one reference (visited by ForEach, so references keep objects alive),
// written as a version-1 block after the cObject part. cTestFactory holds an array of groups made
// in its own pool, optional child factories and may use its parent factory.

#include <cstdint>
#include <new>

#include "../common/testtypeids.h"
#include "ccore/cfactory.h"
#include "ccore/cgroupt.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/cnewobject.h"
#include "ccore/cobject.h"
#include "ccore/creadblock.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"

enum : int {
    TESTTYPE_THING = TESTTYPE_OBJECTS_FIRST,
    TESTTYPE_ASSET,
    TESTTYPE_ASSETCHILD,
    TESTTYPE_EXTRA,
    TESTTYPE_LOOSE,
    TESTTYPE_THINGGROUP,
    TESTTYPE_ASSETGROUP,
    TESTTYPE_EXTRAGROUP,
    TESTTYPE_FACTORY,
    TESTTYPE_NEVERREGISTERED = 669,  // stays empty: references to an unknown class
};

// The value and reference that every test object keeps.
class cTestRecord : public cObject {
public:
    static constexpr uint32_t VERSION = 1;

    explicit cTestRecord(cBase* owner) : cObject(owner) {}

#if !defined(KG_FINAL)
    void Write(cFile& file) const override {
        cWriteBlock block(file, VERSION);
        cObject::Write(file);
        block.WriteInt(m_nValue);
        m_hRef.Write(block);
        block.End();
    }
#endif
    bool Read(cFile& file, cMemPool* pool) override {
        cReadBlock block(file, VERSION, true);
        bool ok = block.IsVersion(1) && cObject::Read(file, pool);
        if (ok) {
            m_nValue = block.ReadInt();
            m_hRef.Clear();
            m_hRef.Read(block, pool);
        } else {
            block.ReadFailed(GetType());
        }
        block.End();
        return ok;
    }
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override {
        bool result = cObject::ForEach(mark, parent, visitor, userValue, options);
        cObject* target = m_hRef.Get();
        if (target && !target->HasFlags(mark)) target->ForEach(mark, this, visitor, userValue, options);
        return result;
    }

    int32_t m_nValue = 0;
    cHandle m_hRef;
};

#define OBJECT_TEST_TYPE(Class, Parent, Id, Display, Creator, Dir, Ext, Flags)              \
    static cType* Type() {                                                                  \
        static cType* s_pType =                                                             \
            cType::Register(#Class, Display, Id, Parent::Type(), Creator, Dir, Ext, Flags); \
        return s_pType;                                                                     \
    }                                                                                       \
    cType* GetType() const override { return Type(); }

class cTestThing : public cTestRecord {
public:
    OBJECT_TEST_TYPE(cTestThing, cObject, TESTTYPE_THING, "Test Thing", &cNewObject<cTestThing>, nullptr,
                     nullptr, 0)
    explicit cTestThing(cBase* owner = nullptr) : cTestRecord(owner) {}
    void CopyFrom(const cBase* source) override { TypedCopy(*this, source); }
};

class cTestAsset : public cTestRecord {
public:
    OBJECT_TEST_TYPE(cTestAsset, cObject, TESTTYPE_ASSET, "Test Asset", &cNewObject<cTestAsset>, "Textures",
                     "txr", cType::TF_OWNFILE)
    explicit cTestAsset(cBase* owner = nullptr) : cTestRecord(owner) {}
    void CopyFrom(const cBase* source) override { TypedCopy(*this, source); }
};

class cTestAssetChild : public cTestAsset {
public:
    OBJECT_TEST_TYPE(cTestAssetChild, cTestAsset, TESTTYPE_ASSETCHILD, "Test Asset Child",
                     &cNewObject<cTestAssetChild>, nullptr, nullptr, 0)
    explicit cTestAssetChild(cBase* owner = nullptr) : cTestAsset(owner) {}
    void CopyFrom(const cBase* source) override { TypedCopy(*this, source); }
};

class cTestExtra : public cTestRecord {
public:
    OBJECT_TEST_TYPE(cTestExtra, cObject, TESTTYPE_EXTRA, "Test Extra", &cNewObject<cTestExtra>, "Extras",
                     "ext", cType::TF_OWNFILE)
    explicit cTestExtra(cBase* owner = nullptr) : cTestRecord(owner) {}
    void CopyFrom(const cBase* source) override { TypedCopy(*this, source); }
};

class cTestLoose : public cTestRecord {
public:
    OBJECT_TEST_TYPE(cTestLoose, cObject, TESTTYPE_LOOSE, "Test Loose", &cNewObject<cTestLoose>, nullptr,
                     nullptr, 0)
    explicit cTestLoose(cBase* owner = nullptr) : cTestRecord(owner) {}
    void CopyFrom(const cBase* source) override { TypedCopy(*this, source); }
};

cGROUP_CLASS(cTestThingGroup, cTestThing, TESTTYPE_THINGGROUP);
cGROUP_CLASS(cTestAssetGroup, cTestAsset, TESTTYPE_ASSETGROUP);
cGROUP_CLASS(cTestExtraGroup, cTestExtra, TESTTYPE_EXTRAGROUP);

// A T made in the pool with the arguments; null when the pool has no room.
template <class T, class... Args>
T* PoolNew(cMemPool* pool, Args... args) {
    void* memory =
        pool->GetAllocator()->Alloc(sizeof(T), alignof(T) > 4 ? alignof(T) : 4, cSOURCE_FILE, __LINE__);
    return memory ? new (memory) T(args...) : nullptr;
}

class cTestFactory : public cFactory {
public:
    static constexpr int MAX_SLOTS = 8;

    OBJECT_TEST_TYPE(cTestFactory, cFactory, TESTTYPE_FACTORY, "Test Factory", nullptr, "Factories", "fct",
                     cType::TF_OWNFILE)
    explicit cTestFactory(cBase* owner = nullptr) : cFactory(owner) {}
    ~cTestFactory() override { DeleteGroups(); }
    void CopyFrom(const cBase*) override {}

    cGroup** GetGroups(int& count) const override {
        count = m_nGroups;
        return const_cast<cGroup**>(m_apGroups);
    }
    cFactory** GetChildFactories(int& count) const override {
        count = m_nChildren;
        return const_cast<cFactory**>(m_apChildren);
    }
    bool UsesParentFactory() const override { return m_bUsesParent; }

    // Appends a group of class G made in the factory's pool (null: an empty slot).
    template <class G>
    G* AddGroup(bool keep = false) {
        G* group = PoolNew<G>(cMemPool::GetPool(this), static_cast<cBase*>(this), keep);
        m_apGroups[m_nGroups++] = group;
        return group;
    }
    void AddEmptySlot() { m_apGroups[m_nGroups++] = nullptr; }
    void AddChild(cFactory* child) { m_apChildren[m_nChildren++] = child; }

    cGroup* m_apGroups[MAX_SLOTS] = {};
    int m_nGroups = 0;
    cFactory* m_apChildren[2] = {};
    int m_nChildren = 0;
    bool m_bUsesParent = false;
};

// Registers every class of this header, parents first.
inline void RegisterObjectTestTypes() {
    cTestThing::Type();
    cTestAsset::Type();
    cTestAssetChild::Type();
    cTestExtra::Type();
    cTestLoose::Type();
    cTestThingGroup::Type();
    cTestAssetGroup::Type();
    cTestExtraGroup::Type();
    cTestFactory::Type();
}

// A factory made in the pool (which it becomes the factory of) with the owner and GUID.
inline cTestFactory* NewTestFactory(cMemPool* pool, const cGUID& guid, cBase* owner = nullptr) {
    cTestFactory* factory = PoolNew<cTestFactory>(pool, owner);
    factory->SetGUID(guid);
    pool->SetFactory(factory);
    return factory;
}
