// Table queries: the sort of 10,000 rows by a byte and a float key beside std::sort of the same
// row indices with a comparator calling the same two columns' Compare; the query's selection by a
// one-probe filter script keeping 10% of the rows beside a loop making one virtual call per row;
// and, for scale, the same range selection by binary search on pre-sorted keys (no goal: the query
// is a scan).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "benchwatch.h"
#include "ccore/cbasearray.h"
#include "ccore/clog.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/gctablecolumnbyte.h"
#include "gcgamecore/gcscript/gctablecolumnfloat.h"
#include "gcgamecore/gcscript/gctabletemplate.h"
#include "gcgamecore/gcscript/gcvalue.h"

namespace {

constexpr int ROWS = 10000;

// A script value answering a constant.
class bValNumber : public gcValue {
public:
    explicit bValNumber(cBase* owner = nullptr, float value = 0.0f) : gcValue(owner), m_fValue(value) {}
    float Execute() override { return m_fValue; }
    void CopyFrom(const cBase*) override {}
    float m_fValue;
};

// The filter's one probe: returns whether the row (the frame's first parameter) has a byte key
// below 25.6, as the loop beside it tests.
class bDoRowBelow : public gcAction {
public:
    explicit bDoRowBelow(cBase* owner, const gcTableColumn* column) : gcAction(owner), m_pColumn(column) {}
    float Execute() override {
        gcScriptFrame* frame = gcScriptContext::GetFrame();
        frame->fReturn = m_pColumn->GetFloat(static_cast<int>(frame->fParams[0])) < 25.6f ? 1.0f : 0.0f;
        frame->nFlags |= gcScriptFrame::RETURN;
        return frame->fReturn;
    }
    void CopyFrom(const cBase*) override {}
    const gcTableColumn* m_pColumn;
};

struct cBenchTable {
    cStaticMemPool m_pool{"BenchTables", 0x1000000, 0};
    gcEnumeration* m_pNames;
    gcTableTemplate* m_pTable;
    bValNumber m_owner;
    cBaseArray<gcValue>* m_pColumns;
    cBaseArray<gcValue>* m_pDirections;
    gcEvent m_none;
    gcEvent m_filter;

    cBenchTable() {
        cLogSetOutput(&BenchQuietLog);
        m_pNames = static_cast<gcEnumeration*>(cNewObject<gcEnumeration>(&m_pool, nullptr));
        // The table finds its column names by handle: the enumeration needs one.
        m_pNames->SetGUID(cGUID(0xBE4C, 1));
        cManager::Add(m_pNames);
        for (int i = 0; i < 2; ++i) {
            gcEnumerationEntryRef ref;
            m_pNames->AddEntry(
                static_cast<gcEnumerationEntry*>(cNewObject<gcEnumerationEntry>(&m_pool, m_pNames)), ref);
        }
        m_pTable = static_cast<gcTableTemplate*>(cNewObject<gcTableTemplate>(&m_pool, nullptr));
        m_pTable->m_hColumnNames = m_pNames;
        m_pTable->Initialize(&m_pool, false);
        m_pTable->SetColumn(0, static_cast<gcTableColumn*>(cNewObject<gcTableColumnByte>(&m_pool, m_pTable)));
        m_pTable->SetColumn(1,
                            static_cast<gcTableColumn*>(cNewObject<gcTableColumnFloat>(&m_pool, m_pTable)));
        m_pTable->SetNumRows(ROWS);
        std::mt19937 rng(7);
        for (int r = 0; r < ROWS; ++r) {
            m_pTable->GetColumn(0)->SetFloat(r, static_cast<float>(rng() % 256));
            m_pTable->GetColumn(1)->SetFloat(r, static_cast<float>(rng() % 100000) / 7.0f);
        }
        m_pColumns = Array();
        m_pDirections = Array();
        m_filter.GetList().Append(new (m_pool.GetAllocator()->Alloc(
            sizeof(bDoRowBelow), 8, cSOURCE_FILE, __LINE__)) bDoRowBelow(&m_owner, m_pTable->GetColumn(0)));
    }
    cBaseArray<gcValue>* Array() {
        void* memory = m_pool.GetAllocator()->Alloc(sizeof(cBaseArray<gcValue>), 8, cSOURCE_FILE, __LINE__);
        return new (memory) cBaseArray<gcValue>(&m_owner);
    }
    void AddKey(cBaseArray<gcValue>& columns, cBaseArray<gcValue>& directions, float column,
                float direction) {
        columns.Add(new (m_pool.GetAllocator()->Alloc(sizeof(bValNumber), 8, cSOURCE_FILE, __LINE__))
                        bValNumber(&m_owner, column));
        directions.Add(new (m_pool.GetAllocator()->Alloc(sizeof(bValNumber), 8, cSOURCE_FILE, __LINE__))
                           bValNumber(&m_owner, direction));
    }
};

cBenchTable& Table() {
    static cBenchTable* s_pTable = new cBenchTable();
    return *s_pTable;
}

void BM_QuerySortTwoKeys(benchmark::State& state) {
    cBenchTable& t = Table();
    cBaseArray<gcValue>* columns = t.Array();
    cBaseArray<gcValue>* directions = t.Array();
    t.AddKey(*columns, *directions, 0, 1);
    t.AddKey(*columns, *directions, 1, -1);
    for (auto _ : state) {
        t.m_pTable->Query(*columns, *directions, t.m_none, t.m_none, t.m_none);
        benchmark::DoNotOptimize(t.m_pTable->GetResultRow(0));
    }
}
BENCHMARK(BM_QuerySortTwoKeys)->Unit(benchmark::kMicrosecond);

void BM_StdSortTwoKeys(benchmark::State& state) {
    cBenchTable& t = Table();
    const gcTableColumn* a = t.m_pTable->GetColumn(0);
    const gcTableColumn* b = t.m_pTable->GetColumn(1);
    std::vector<int32_t> rows(ROWS);
    for (auto _ : state) {
        std::iota(rows.begin(), rows.end(), 0);
        std::sort(rows.begin(), rows.end(), [a, b](int32_t x, int32_t y) {
            int r = a->Compare(x, y);
            if (r == 0) r = -b->Compare(x, y);
            return r < 0;
        });
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_StdSortTwoKeys)->Unit(benchmark::kMicrosecond);

// The selection of 10% of the rows: the query raises the filter once per row, whose one action
// reads the row's key; the loop beside it makes one virtual call per row and keeps the same rows.
void BM_QueryFilter(benchmark::State& state) {
    cBenchTable& t = Table();
    for (auto _ : state) {
        t.m_pTable->Query(*t.m_pColumns, *t.m_pDirections, t.m_filter, t.m_none, t.m_none);
        benchmark::DoNotOptimize(t.m_pTable->GetNumResults());
    }
}
BENCHMARK(BM_QueryFilter)->Unit(benchmark::kMicrosecond);

void BM_VirtualLoopFilter(benchmark::State& state) {
    cBenchTable& t = Table();
    const gcTableColumn* a = t.m_pTable->GetColumn(0);
    std::vector<int32_t> rows(ROWS);
    for (auto _ : state) {
        int n = 0;
        for (int r = 0; r < ROWS; ++r)
            if (a->GetFloat(r) < 25.6f) rows[static_cast<size_t>(n++)] = r;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_VirtualLoopFilter)->Unit(benchmark::kMicrosecond);

void BM_BinarySearchRange(benchmark::State& state) {
    cBenchTable& t = Table();
    std::vector<float> keys(ROWS);
    for (int r = 0; r < ROWS; ++r) keys[static_cast<size_t>(r)] = t.m_pTable->GetColumn(0)->GetFloat(r);
    std::sort(keys.begin(), keys.end());
    for (auto _ : state) {
        auto lo = std::lower_bound(keys.begin(), keys.end(), 0.0f);
        auto hi = std::upper_bound(keys.begin(), keys.end(), 25.0f);
        benchmark::DoNotOptimize(hi - lo);
    }
}
BENCHMARK(BM_BinarySearchRange)->Unit(benchmark::kNanosecond);

}  // namespace
