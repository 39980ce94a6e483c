// Fuzz target: the XML reader over hostile text. The first byte chooses how much of the input is
// a path to look up and to create; the rest is the document, parsed, merged with itself, written
// back and walked by the path. Invariants: no read outside the text, no unbounded recursion, the
// written text fits its buffer, and a document always tears down with nothing left in its pool.
// Runs in CI: 38000

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cxml.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

cMemPool* FuzzPool() {
    static cStaticMemPool s_pool("XML Fuzz", 16u << 20, MAF_QUIET);
    return &s_pool;
}

void Exercise(cXML& doc, const std::string& text, const std::string& path) {
    doc.Parse(text.c_str(), false);
    doc.Parse(text.c_str(), true);
    static char s_output[1 << 16];
    const int written = doc.ToString(s_output, sizeof(s_output));
    if (written >= 0 && (written >= int(sizeof(s_output)) || s_output[written] != 0)) __builtin_trap();
    doc.GetValue(path.c_str());
    doc.GetCount(path.c_str());
    doc.IsAttribute(path.c_str());
    if (path.size() < 48) doc.SetValue(path.c_str(), "v&<\"", true);
    doc.ToString(s_output, 1 + int(text.size() % sizeof(s_output)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bQuiet = (cLogSetOutput(Quiet), true);
    (void)s_bQuiet;
    if (size < 1) return 0;
    const size_t pathLength = std::min<size_t>(data[0] % 64, size - 1);
    const std::string path(reinterpret_cast<const char*>(data + 1), pathLength);
    const std::string text(reinterpret_cast<const char*>(data + 1 + pathLength), size - 1 - pathLength);
    cMemPool* pool = FuzzPool();
    const uint32_t before = pool->GetAllocator()->GetUsedSize();
    void* place = pool->GetAllocator()->Alloc(sizeof(cXML), alignof(cXML), cSOURCE_FILE, __LINE__);
    if (place == nullptr) return 0;
    cXML* doc = new (place) cXML;
    Exercise(*doc, text, path);
    doc->~cXML();
    cMemFree(place);
    if (pool->GetAllocator()->GetUsedSize() != before) __builtin_trap();  // something of the document stayed
    return 0;
}
