// Object-model hot paths beside their language or C-library counterparts: block writes and reads
// of plain values against fwrite/fread of the same bytes, and the registry's type test and
// down-cast against dynamic_cast on a 6-level class chain.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "benchscratch.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cfile.h"
#include "ccore/creadblock.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"

namespace {

// -- Blocks of plain values ------------------------------------------------------------------------

constexpr int VALUES = 1000000;  // u32, float, u16 in turn

// The string is one static that every call overwrites, so a returned reference changes its value
// at the next call. The benchmarks copy it into their own path for that reason. The scratch object
// is made on the first call and shared by all of them.
const std::string& ScratchFile(const char* name) {
    static const cBenchScratch s_scratch("objects");
    static std::string s_path;
    s_path = s_scratch.File(name);
    return s_path;
}

// Creating, ending and closing the file are part of the timed work, as fopen and fclose are in
// BM_fwrite.
void BM_BlockWrite(benchmark::State& state) {
    std::string path = ScratchFile("block.obj");
    for (auto _ : state) {
        cFile file;
        file.Create(path.c_str());
        cWriteBlock block(file, 1);
        // Each round writes three values, 10 bytes of payload, so the loop makes 333,334 rounds.
        // The u16 keeps only the low 16 bits: i = 65,538 is written as 2.
        for (int i = 0; i < VALUES; i += 3) {
            block.WriteU32(static_cast<uint32_t>(i));
            block.WriteFloat(static_cast<float>(i) * 0.5f);
            block.WriteU16(static_cast<uint16_t>(i));
        }
        // The block is ended while its file is still open; Close comes after it.
        block.End();
        file.Close();
    }
    state.SetItemsProcessed(state.iterations() * VALUES);
}

void BM_fwrite(benchmark::State& state) {
    std::string path = ScratchFile("plain.bin");
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "wb");
        for (int i = 0; i < VALUES; i += 3) {
            uint32_t u = static_cast<uint32_t>(i);
            float x = static_cast<float>(i) * 0.5f;
            uint16_t h = static_cast<uint16_t>(i);
            // One library call per value, to match the one Write call per value in BM_BlockWrite.
            // A single fwrite of a packed struct would measure something else.
            std::fwrite(&u, 4, 1, f);
            std::fwrite(&x, 4, 1, f);
            std::fwrite(&h, 2, 1, f);
        }
        std::fclose(f);
    }
    state.SetItemsProcessed(state.iterations() * VALUES);
}

void BM_BlockRead(benchmark::State& state) {
    std::string path = ScratchFile("block.obj");
    {
        cFile file;
        file.Create(path.c_str());
        // This scope has no End or Close, so finishing the file is left to the destructors. They
        // run in reverse order of declaration, block first and file second, and both are done
        // before the timed loop opens the same path.
        cWriteBlock block(file, 1);
        for (int i = 0; i < VALUES; i += 3) {
            block.WriteU32(static_cast<uint32_t>(i));
            block.WriteFloat(static_cast<float>(i));
            block.WriteU16(static_cast<uint16_t>(i));
        }
    }
    for (auto _ : state) {
        cFile file;
        file.Open(path.c_str());
        // The block number 1 matches the one given to cWriteBlock above, and the reads below must
        // follow the order of the writes: u32, float, u16.
        cReadBlock block(file, 1, true);
        uint64_t sum = 0;
        for (int i = 0; i < VALUES; i += 3) {
            sum += block.ReadU32();
            // The setup stores i itself as the float, so the values are whole and not negative,
            // which keeps the conversion to an unsigned integer defined.
            sum += static_cast<uint64_t>(block.ReadFloat());
            sum += block.ReadU16();
        }
        block.End();
        file.Close();
        // Summing the values and publishing the sum keeps the reads from being dropped as unused.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * VALUES);
}

void BM_fread(benchmark::State& state) {
    std::string path = ScratchFile("plain.bin");
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        // Sized to the loop below: 1,000,000 / 3 + 1 = 333,334 records of 10 bytes, 3,333,340 in
        // all, so the last round still finds a full record. Every byte is 1, which makes u
        // 16,843,009, h 257 and x a tiny positive number that converts to 0.
        std::vector<uint8_t> bytes((VALUES / 3 + 1) * 10, 1);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        uint64_t sum = 0;
        for (int i = 0; i < VALUES; i += 3) {
            uint32_t u;
            float x;
            uint16_t h;
            std::fread(&u, 4, 1, f);
            std::fread(&x, 4, 1, f);
            std::fread(&h, 2, 1, f);
            sum += u + static_cast<uint64_t>(x) + h;
        }
        std::fclose(f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * VALUES);
}

// Milliseconds, since one iteration handles a whole file of about a million values.
BENCHMARK(BM_BlockWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fwrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fread)->Unit(benchmark::kMillisecond);

// -- Type tests and down-casts ----------------------------------------------------------------------

// Benchmark-only classes under ids the registered type table leaves free.
#define BENCH_OBJECT(Class, Parent, Id)                                                            \
    class Class : public Parent {                                                                  \
    public:                                                                                        \
        static cType* Type() {                                                                     \
            static cType* s_pType =                                                                \
                cType::Register(#Class, #Class, Id, Parent::Type(), nullptr, nullptr, nullptr, 0); \
            return s_pType;                                                                        \
        }                                                                                          \
        cType* GetType() const override { return Type(); }                                         \
        void CopyFrom(const cBase*) override {}                                                    \
    };

// Each class must follow its parent, which the macro names as base and in Parent::Type(). That
// call is an argument of Register, so the first cLevel6::Type() registers cLevel5 and the levels
// above it first. cOther3 hangs off cLevel2 beside cLevel3, which makes it a valid target that no
// cLevel3 to cLevel6 object matches.
BENCH_OBJECT(cLevel2, cBase, 654)
BENCH_OBJECT(cLevel3, cLevel2, 655)
BENCH_OBJECT(cLevel4, cLevel3, 656)
BENCH_OBJECT(cLevel5, cLevel4, 657)
BENCH_OBJECT(cLevel6, cLevel5, 658)
BENCH_OBJECT(cOther3, cLevel2, 659)

// Objects of every level of the chain and a side branch, as a group of mixed classes holds them.
std::vector<cBase*>& Objects() {
    // The lambda runs once, on the first call, and the objects then stay for the rest of the
    // program. Of the 1,024 objects the first four classes get 171 each, cLevel6 and cOther3 170
    // each. A cast to cLevel4 thus succeeds for 171 + 171 + 170 = 512 of them, exactly half.
    static std::vector<cBase*> s_objects = [] {
        std::vector<cBase*> v;
        for (int i = 0; i < 1024; ++i) {
            switch (i % 6) {
                case 0:
                    v.push_back(new cLevel2);
                    break;
                case 1:
                    v.push_back(new cLevel3);
                    break;
                case 2:
                    v.push_back(new cLevel4);
                    break;
                case 3:
                    v.push_back(new cLevel5);
                    break;
                case 4:
                    v.push_back(new cLevel6);
                    break;
                default:
                    v.push_back(new cOther3);
                    break;
            }
        }
        return v;
    }();
    return s_objects;
}

// Level 6 objects only: the longest walk to a shallow target, and a full walk for a miss.
std::vector<cBase*>& Leaves() {
    // With a single class in the list every cast has the same outcome: all 1,024 succeed for
    // cLevel2 and none for cOther3.
    static std::vector<cBase*> s_leaves = [] {
        std::vector<cBase*> v;
        for (int i = 0; i < 1024; ++i) v.push_back(new cLevel6);
        return v;
    }();
    return s_leaves;
}

template <class T>
void RegistryCast(benchmark::State& state, std::vector<cBase*>& objects) {
    for (auto _ : state) {
        int hits = 0;
        // The comparison yields 0 or 1, so hits counts successes without a branch in the source.
        // LanguageCast has the same loop, leaving the cast as the only difference.
        for (cBase* o : objects) hits += DynamicCast<T>(o) != nullptr;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * objects.size());
}

template <class T>
void LanguageCast(benchmark::State& state, std::vector<cBase*>& objects) {
    for (auto _ : state) {
        int hits = 0;
        // The pointer form of dynamic_cast gives null on a mismatch; the reference form would
        // throw.
        for (cBase* o : objects) hits += dynamic_cast<T*>(o) != nullptr;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * objects.size());
}

void BM_DynamicCast_Mixed(benchmark::State& state) { RegistryCast<cLevel4>(state, Objects()); }
void BM_dynamic_cast_Mixed(benchmark::State& state) { LanguageCast<cLevel4>(state, Objects()); }
void BM_DynamicCast_LeafToLevel2(benchmark::State& state) { RegistryCast<cLevel2>(state, Leaves()); }
void BM_dynamic_cast_LeafToLevel2(benchmark::State& state) { LanguageCast<cLevel2>(state, Leaves()); }
void BM_DynamicCast_LeafMiss(benchmark::State& state) { RegistryCast<cOther3>(state, Leaves()); }
void BM_dynamic_cast_LeafMiss(benchmark::State& state) { LanguageCast<cOther3>(state, Leaves()); }

void BM_IsA_Mixed(benchmark::State& state) {
    // Fetched before the loop so that only the IsA call is timed, not the access to the static
    // inside Type().
    const cType* target = cLevel4::Type();
    for (auto _ : state) {
        int hits = 0;
        // The range expression is evaluated once per pass, so Objects() is called once for 1,024
        // tests.
        for (cBase* o : Objects()) hits += o->IsA(target);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * Objects().size());
}

BENCHMARK(BM_DynamicCast_Mixed);
BENCHMARK(BM_dynamic_cast_Mixed);
BENCHMARK(BM_IsA_Mixed);
BENCHMARK(BM_DynamicCast_LeafToLevel2);
BENCHMARK(BM_dynamic_cast_LeafToLevel2);
BENCHMARK(BM_DynamicCast_LeafMiss);
BENCHMARK(BM_dynamic_cast_LeafMiss);

}  // namespace
