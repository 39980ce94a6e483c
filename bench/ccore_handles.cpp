// Handle resolution and the instance table beside the containers a program would otherwise use:
// cHandle::Get against a raw pointer load and an unordered_map from handle value to pointer,
// cManager::Find against an unordered_map from network id, and registering and unregistering
// 8,000 objects against inserting and erasing them in an unordered_map.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <random>
#include <unordered_map>
#include <vector>

#include "ccore/chandle.h"
#include "ccore/cmanager.h"
#include "ccore/cobject.h"
#include "ccore/cobjectid.h"

namespace {

constexpr int OBJECTS = 8000;

// Storage for OBJECTS objects in one block, as a pool holds them; objects are made in place.
class cObjectBlock {
public:
    cObjectBlock() : m_pStorage(new Slot[OBJECTS]) {}
    cObject* Make(int i, const cGUID& guid) {
        cObject* object = new (&m_pStorage[i]) cObject;
        object->SetGUID(guid);
        return object;
    }

private:
    struct alignas(cObject) Slot {
        unsigned char bytes[sizeof(cObject)];
    };
    std::unique_ptr<Slot[]> m_pStorage;
};

cGUID RandomGuid(std::mt19937& random) {
    uint32_t first = random(), second = random();
    return cGUID(first | 1u, second);
}

// OBJECTS registered objects with random GUIDs, visited in a shuffled order, as game code resolves
// the handles it holds.
struct cRegistered {
    cObjectBlock block;
    std::vector<cObject*> objects;
    std::vector<cObject*> order;
    std::vector<cHandle> handles;
    std::vector<uint32_t> ids;

    cRegistered() {
        std::mt19937 random(1234);
        for (int i = 0; i < OBJECTS; ++i) {
            cObject* object = block.Make(i, RandomGuid(random));
            cManager::Add(object);
            objects.push_back(object);
        }
        order = objects;
        std::shuffle(order.begin(), order.end(), random);
        for (cObject* object : order) {
            handles.push_back(object->GetHandle());
            ids.push_back(cObjectId(object).GetValue());
        }
    }
};

std::unique_ptr<cRegistered> s_pRegistered;

// Made on first use; the churn benchmarks release it to have the table to themselves.
cRegistered& Registered() {
    if (!s_pRegistered) s_pRegistered = std::make_unique<cRegistered>();
    return *s_pRegistered;
}

void ReleaseRegistered() {
    if (!s_pRegistered) return;
    for (cObject* object : s_pRegistered->objects) object->~cObject();
    s_pRegistered.reset();
}

// -- Resolving handles ------------------------------------------------------------------------------
// Each resolve reads the object's flags, as a caller uses what it resolved.

void BM_HandleGet(benchmark::State& state) {
    const std::vector<cHandle>& handles = Registered().handles;
    for (auto _ : state) {
        uint32_t sum = 0;
        for (const cHandle& handle : handles) {
            const cObject* object = handle.Get();
            sum += object ? object->GetFlags() : 1u;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}

void BM_RawPointerLoad(benchmark::State& state) {
    const std::vector<cObject*>& pointers = Registered().order;
    for (auto _ : state) {
        uint32_t sum = 0;
        for (const cObject* object : pointers) sum += object->GetFlags();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}

void BM_UnorderedMapByHandle(benchmark::State& state) {
    const cRegistered& registered = Registered();
    std::unordered_map<uint32_t, cObject*> map;
    for (cObject* object : registered.objects) map.emplace(object->GetHandle().GetValue(), object);
    std::vector<uint32_t> keys;
    for (const cHandle& handle : registered.handles) keys.push_back(handle.GetValue());
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint32_t key : keys) {
            auto found = map.find(key);
            sum += found != map.end() ? found->second->GetFlags() : 1u;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}

// -- Finding by network id --------------------------------------------------------------------------

void BM_ManagerFind(benchmark::State& state) {
    const std::vector<uint32_t>& ids = Registered().ids;
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint32_t id : ids) {
            const cObject* object = cManager::Find(id);
            sum += object ? object->GetFlags() : 1u;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}

void BM_UnorderedMapById(benchmark::State& state) {
    const cRegistered& registered = Registered();
    std::unordered_map<uint32_t, cObject*> map;
    for (cObject* object : registered.objects) map.emplace(cObjectId(object).GetValue(), object);
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint32_t id : registered.ids) {
            auto found = map.find(id);
            sum += found != map.end() ? found->second->GetFlags() : 1u;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}

// -- Registering and unregistering ------------------------------------------------------------------
// One round makes OBJECTS objects in place and registers them, then destroys them all (the
// destructor unregisters); the baseline makes and destroys the same objects around an
// unordered_map insert and erase keyed by a running number.

void BM_ManagerAddRemove(benchmark::State& state) {
    cObjectBlock block;
    std::vector<cObject*> objects(OBJECTS);
    std::mt19937 random(99);
    std::vector<cGUID> guids;
    for (int i = 0; i < OBJECTS; ++i) guids.push_back(RandomGuid(random));
    ReleaseRegistered();
    for (auto _ : state) {
        bool added = true;
        for (int i = 0; i < OBJECTS; ++i) {
            objects[i] = block.Make(i, guids[i]);
            added &= cManager::Add(objects[i]);
        }
        for (cObject* object : objects) object->~cObject();
        if (!added) {
            state.SkipWithError("the instance table was full");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}

void BM_UnorderedMapInsertErase(benchmark::State& state) {
    cObjectBlock block;
    std::vector<cObject*> objects(OBJECTS);
    std::vector<uint32_t> keys(OBJECTS);
    std::mt19937 random(99);
    std::vector<cGUID> guids;
    for (int i = 0; i < OBJECTS; ++i) guids.push_back(RandomGuid(random));
    std::unordered_map<uint32_t, cObject*> map;
    uint32_t next = 0;
    ReleaseRegistered();
    for (auto _ : state) {
        for (int i = 0; i < OBJECTS; ++i) {
            objects[i] = block.Make(i, guids[i]);
            keys[i] = ++next;
            map.emplace(keys[i], objects[i]);
        }
        for (int i = 0; i < OBJECTS; ++i) {
            map.erase(keys[i]);
            objects[i]->~cObject();
        }
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}

BENCHMARK(BM_HandleGet);
BENCHMARK(BM_RawPointerLoad);
BENCHMARK(BM_UnorderedMapByHandle);
BENCHMARK(BM_ManagerFind);
BENCHMARK(BM_UnorderedMapById);
BENCHMARK(BM_ManagerAddRemove);
BENCHMARK(BM_UnorderedMapInsertErase);

}  // namespace
