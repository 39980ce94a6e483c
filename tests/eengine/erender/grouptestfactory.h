#pragma once
// Test helper: a factory holding the groups a test adds, so that handle references to the objects
// of those groups resolve in the pool the factory serves.

#include <cstdint>
#include <new>

#include "ccore/cfactory.h"
#include "ccore/cgroup.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/ctype.h"
#include "common/testtypeids.h"

class cGroupTestFactory : public cFactory {
public:
    static constexpr int MAX_GROUPS = 8;

    static cType* Type() {
        static cType* s_pType =
            cType::Register("cGroupTestFactory", "Group Test Factory", TESTTYPE_GROUPFACTORY,
                            cFactory::Type(), nullptr, nullptr, nullptr, 0);
        return s_pType;
    }
    cType* GetType() const override { return Type(); }

    cGroupTestFactory() : cFactory(nullptr) {}
    ~cGroupTestFactory() override { DeleteGroups(); }
    void CopyFrom(const cBase*) override {}
    cGroup** GetGroups(int& count) const override {
        count = m_nGroups;
        return const_cast<cGroup**>(m_groups);
    }

    // A keeping group of the class, made in the pool; null when the pool or the slots are full.
    template <class TGroup>
    TGroup* AddGroup(cMemPool* pool) {
        if (m_nGroups == MAX_GROUPS) return nullptr;
        void* memory = pool->GetAllocator()->Alloc(sizeof(TGroup), 16, "test", __LINE__);
        if (!memory) return nullptr;
        TGroup* group = new (memory) TGroup(this, true);
        m_groups[m_nGroups++] = group;
        return group;
    }

    // The factory, made in the pool and set as the pool's factory under the GUID.
    static cGroupTestFactory* Install(cMemPool* pool, const cGUID& guid) {
        void* memory = pool->GetAllocator()->Alloc(sizeof(cGroupTestFactory), 16, "test", __LINE__);
        if (!memory) return nullptr;
        cGroupTestFactory* factory = new (memory) cGroupTestFactory();
        factory->SetGUID(guid);
        pool->SetFactory(factory);
        return factory;
    }

private:
    cGroup* m_groups[MAX_GROUPS] = {};
    int m_nGroups = 0;
};
