// Profile scopes, the XML reader and indexed XML paths beside their baselines: an empty loop and a
// bare pair of counter reads for the scopes, expat for the reader, a walk of the sibling ring for
// indexed paths.

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "ccore/ccore.h"
#include "ccore/cmempool.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofiler.h"
#include "ccore/cprofilescope.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cxml.h"

namespace {

// ---- profile scopes ----

cProfileGroup* BenchGroup() {
    // Built on the first call and kept until the program exits, so the benchmarks share one group
    // and its construction stays outside their loops.
    static cProfileGroup s_group("Bench");
    return &s_group;
}

void BM_ProfileScopeIdle(benchmark::State& state) {
    cProfileGroup* group = BenchGroup();
    for (auto _ : state) {
        benchmark::DoNotOptimize(group);
        // The scope closes at the end of the loop body, so each pass times both its constructor
        // and its destructor. No capture is started here, unlike in BM_ProfileScopeCapturing.
        cProfileScope scope(group);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ProfileScopeIdle);

void BM_EmptyLoop(benchmark::State& state) {
    cProfileGroup* group = BenchGroup();
    for (auto _ : state) {
        benchmark::DoNotOptimize(group);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EmptyLoop);

void NoReport(uint32_t) {}

void BM_ProfileScopeCapturing(benchmark::State& state) {
    cProfileGroup* group = BenchGroup();
    // The huge length keeps the capture from completing during the run. NextFrame is called once,
    // before the loop, so all passes fall into the same profiler frame.
    cProfiler::StartCapture(1 << 30, &NoReport, 0);
    cProfiler::NextFrame();
    for (auto _ : state) {
        benchmark::DoNotOptimize(group);
        cProfileScope scope(group);
        benchmark::ClobberMemory();
    }
    // Ends the capture; left open, it would still be running during the benchmarks that follow.
    cProfiler::ResetCapture();
}
BENCHMARK(BM_ProfileScopeCapturing);

void BM_CounterReadPair(benchmark::State& state) {
    uint64_t total = 0;
    for (auto _ : state) {
        const uint64_t start = cCore::GetTicks();
        benchmark::ClobberMemory();
        total += cCore::GetTicks() - start;
    }
    // Using the sum after the loop keeps the subtractions from being discarded as unused.
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_CounterReadPair);

// ---- the XML reader ----

// A stats-tracking style document of about 1 MB: players with attributes, stats and some text
// with entities and comments.
const std::string& Document() {
    // The lambda runs once, on the first call, so both parsers read the same bytes and building
    // the text is never part of a timed pass.
    static const std::string s_text = [] {
        std::string text = "<?xml version=\"1.0\"?>\n<stats version=\"3\">\n";
        char line[256];
        // The size is tested only between players, so the last one is always complete and the text
        // ends slightly above 1048576 bytes. Player 3, for example, is on team red, has stat
        // values 21 to 28 and rank 3.
        for (int player = 0; text.size() < (1u << 20); ++player) {
            snprintf(line, sizeof(line), "  <player id=\"%d\" name=\"Player &quot;%d&quot;\" team=\"%s\">\n",
                     player, player, player % 2 ? "red" : "blue");
            text += line;
            text += "    <!-- per-match figures -->\n";
            for (int stat = 0; stat < 8; ++stat) {
                snprintf(line, sizeof(line), "    <stat id=\"s%d\" value=\"%d\"/>\n", stat,
                         player * 7 + stat);
                text += line;
            }
            snprintf(line, sizeof(line), "    <note>Rank %d &amp; climbing &lt;fast&gt;</note>\n",
                     player % 50);
            text += line;
            text += "  </player>\n";
        }
        text += "</stats>\n";
        return text;
    }();
    return s_text;
}

// A pool big enough for the parsed document, made once.
cMemPool* BenchPool() {
    static cStaticMemPool s_pool("XML Bench", 64u << 20, 0);
    return &s_pool;
}

cXML* NewDocument() {
    // The object is placed in memory from the bench pool, so it must be released through
    // DeleteDocument; a plain delete would hand the memory to the wrong heap.
    void* p = BenchPool()->GetAllocator()->Alloc(sizeof(cXML), alignof(cXML), cSOURCE_FILE, __LINE__);
    return new (p) cXML;
}

void DeleteDocument(cXML* doc) {
    // The destructor has to run while the storage is still allocated, hence before cMemFree.
    doc->~cXML();
    cMemFree(doc);
}

// Parse builds the tree (and first deletes the one of the previous pass).
void BM_XmlParse(benchmark::State& state) {
    const std::string& text = Document();
    cXML* doc = NewDocument();
    for (auto _ : state) {
        doc->Parse(text.c_str(), false);
        benchmark::DoNotOptimize(doc->GetRoot());
    }
    // Checked once after the loop, so the test costs no timed pass; it sees the result of the last
    // parse.
    if (!doc->IsValid()) state.SkipWithError("document not valid");
    DeleteDocument(doc);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_XmlParse)->Unit(benchmark::kMillisecond);

struct ExpatCounts {
    int64_t elements = 0;
    int64_t attributes = 0;
    int64_t textBytes = 0;
};

void ExpatStart(void* user, const XML_Char*, const XML_Char** attributes) {
    ExpatCounts* counts = static_cast<ExpatCounts*>(user);
    ++counts->elements;
    // Expat passes names and values alternately in an array ended by a null pointer, hence the
    // step of two: a player's three attributes take six pointers before the null.
    for (; *attributes; attributes += 2) ++counts->attributes;
}
void ExpatEnd(void*, const XML_Char*) {}
void ExpatText(void* user, const XML_Char*, int length) {
    // Expat may deliver one run of text in several calls, so the lengths are summed. Entities
    // arrive decoded: &amp; adds one byte, not five.
    static_cast<ExpatCounts*>(user)->textBytes += length;
}

// Expat tokenises and calls back; the callbacks only count.
void BM_ExpatParse(benchmark::State& state) {
    const std::string& text = Document();
    // Declared outside the loop, so the counts add up over all passes rather than describing one
    // document.
    ExpatCounts counts;
    for (auto _ : state) {
        // An expat parser handles one document, so each pass makes and frees its own, and that
        // cost is part of the figure.
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &counts);
        XML_SetElementHandler(parser, ExpatStart, ExpatEnd);
        XML_SetCharacterDataHandler(parser, ExpatText);
        // The final 1 marks this buffer as the last, so the whole document is parsed in a single
        // call.
        if (XML_Parse(parser, text.data(), int(text.size()), 1) != XML_STATUS_OK)
            state.SkipWithError("expat");
        XML_ParserFree(parser);
    }
    benchmark::DoNotOptimize(counts);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ExpatParse)->Unit(benchmark::kMillisecond);

// ---- indexed paths ----

constexpr int ITEMS = 10000;

// The root with ITEMS children of one name; the caller deletes it.
cXML* ItemDocument() {
    std::string text = "<root>";
    for (int i = 0; i < ITEMS; ++i) text += "<item v=\"" + std::to_string(i) + "\"/>";
    text += "</root>";
    cXML* doc = NewDocument();
    doc->Parse(text.c_str(), false);
    return doc;
}

std::vector<std::string> IndexedPaths() {
    std::vector<std::string> paths;
    // Multiplying by 7919 scatters the indices: 0, 7919, 5838, 3757 and so on. It shares no factor
    // with ITEMS, so the 64 paths are all different.
    for (int i = 0; i < 64; ++i) paths.push_back("root.item[" + std::to_string((i * 7919) % ITEMS) + "]");
    return paths;
}

void BM_XmlIndexedPath(benchmark::State& state) {
    cXML* doc = ItemDocument();
    const std::vector<std::string> paths = IndexedPaths();
    size_t next = 0;
    for (auto _ : state) {
        // The path strings are built before the loop, so only the lookup is timed.
        benchmark::DoNotOptimize(doc->GetNode(paths[next].c_str(), false));
        next = (next + 1) % paths.size();
    }
    DeleteDocument(doc);
}
BENCHMARK(BM_XmlIndexedPath);

// The same lookups by walking the root's children and counting those of the name.
void BM_XmlLinearScan(benchmark::State& state) {
    cXML* doc = ItemDocument();
    const cXML::cElement* root = doc->GetRoot();
    size_t next = 0;
    for (auto _ : state) {
        // Must stay in step with IndexedPaths, both in the factor 7919 and in the cycle of 64, so
        // that the two benchmarks look up the same items in the same order.
        const int index = int((next * 7919) % ITEMS);
        next = (next + 1) % 64;
        const cXML::cNode* first = root->GetChildren();
        const cXML::cNode* found = nullptr;
        int seen = 0;
        const cXML::cNode* node = first;
        // The siblings form a ring with no null at the end, so reaching the first node again ends
        // the walk. The test comes after the body because the walk starts on that node. It relies
        // on the root having at least one child.
        do {
            // The count advances only when the name matches, and index 0 means the first match.
            // Index 5838 therefore takes 5839 nodes to reach, so the cost grows with the index.
            if (strcmp(node->GetName(), "item") == 0 && seen++ == index) found = node;
            node = node->GetNext();
        } while (!found && node != first);
        benchmark::DoNotOptimize(found);
    }
    DeleteDocument(doc);
}
BENCHMARK(BM_XmlLinearScan);

}  // namespace
