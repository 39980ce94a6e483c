#include "dshowlibav.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "dshow/dshowplat.h"
#include "win32/windebug.h"

namespace {

struct AvLibrary {
    const char* name;
    const char* file;
};
// The files the build linked against, by the sonames it read from them.
constexpr AvLibrary AV_LIBRARIES[PLAT_LIBAV_COUNT] = {{"avutil", KG_LIBAVUTIL_SONAME},
                                                      {"avcodec", KG_LIBAVCODEC_SONAME},
                                                      {"avformat", KG_LIBAVFORMAT_SONAME},
                                                      {"swscale", KG_LIBSWSCALE_SONAME},
                                                      {"swresample", KG_LIBSWRESAMPLE_SONAME}};

struct AvLoader {
    std::mutex lock;
    std::atomic<const PlatLibAv*> table{nullptr};
    bool tried = false;  // a load was tried since the names last changed
    void* handles[PLAT_LIBAV_COUNT] = {};
    std::vector<std::pair<std::string, std::string>> renames;
    // Every table loaded, kept: a stream calls through the one it was opened with until it closes.
    std::vector<std::unique_ptr<PlatLibAv>> tables;
};

// Never destroyed, so that a stream closed late in the exit still finds its functions.
AvLoader& TheAvLoader() {
    static AvLoader* s_loader = new AvLoader;
    return *s_loader;
}

void LogAv(const std::string& text) {
    std::string line = "[dshow] " + text + "\n";
    OutputDebugStringA(line.c_str());
}

// The name to look up for name: a test's replacement, or name itself.
const char* AvRenamed(const AvLoader& loader, const char* name) {
    for (const auto& [from, to] : loader.renames)
        if (from == name) return to.c_str();
    return name;
}

const char* AvFileOf(const AvLoader& loader, int library) {
    const char* renamed = AvRenamed(loader, AV_LIBRARIES[library].name);
    return renamed != AV_LIBRARIES[library].name ? renamed : AV_LIBRARIES[library].file;
}

// The function of the library, the library opened on first use; null with *error. Lock held.
void* AvFind(AvLoader& loader, int library, const char* function, std::string* error) {
    const char* file = AvFileOf(loader, library);
    if (!loader.handles[library]) {
        loader.handles[library] = dlopen(file, RTLD_NOW | RTLD_LOCAL);
        if (!loader.handles[library]) {
            const char* why = dlerror();
            *error = std::string("cannot load ") + file + " (" + (why ? why : "unknown error") + ")";
            return nullptr;
        }
    }
    const char* name = AvRenamed(loader, function);
    void* found = dlsym(loader.handles[library], name);
    if (!found) *error = std::string(file) + " has no function " + name;
    return found;
}

template <typename F>
bool AvResolve(AvLoader& loader, int library, const char* function, F* slot, std::string* error) {
    void* found = AvFind(loader, library, function, error);
    *slot = reinterpret_cast<F>(found);
    return found != nullptr;
}

}  // namespace

const PlatLibAv* PlatLibAvLoad() {
    AvLoader& loader = TheAvLoader();
    if (const PlatLibAv* table = loader.table.load(std::memory_order_acquire)) return table;
    std::lock_guard<std::mutex> guard(loader.lock);
    if (loader.tried) return loader.table.load(std::memory_order_relaxed);
    loader.tried = true;
    auto table = std::make_unique<PlatLibAv>();
    std::string error;
    bool ok = true;
#define PLAT_LIBAV_RESOLVE(library, function) \
    ok = ok && AvResolve(loader, library, #function, &table->function, &error);
    PLAT_LIBAV_FUNCTIONS(PLAT_LIBAV_RESOLVE)
#undef PLAT_LIBAV_RESOLVE
    if (!ok) return LogAv("movies cannot be decoded: " + error), nullptr;
    table->av_log_set_level(AV_LOG_QUIET);
    loader.tables.push_back(std::move(table));
    loader.table.store(loader.tables.back().get(), std::memory_order_release);
    return loader.tables.back().get();
}

void* PlatMovieLibraryFunction(const char* library, const char* function) {
    AvLoader& loader = TheAvLoader();
    std::lock_guard<std::mutex> guard(loader.lock);
    for (int i = 0; i < PLAT_LIBAV_COUNT; ++i) {
        if (!library || std::strcmp(AV_LIBRARIES[i].name, library) != 0) continue;
        std::string error;
        void* found = AvFind(loader, i, function, &error);
        if (!found) LogAv(error);
        return found;
    }
    LogAv(std::string("PlatMovieLibraryFunction: no library ") + (library ? library : "(null)"));
    return nullptr;
}

void PlatMovieRenameForLoad(const char* name, const char* replacement) {
    AvLoader& loader = TheAvLoader();
    std::lock_guard<std::mutex> guard(loader.lock);
    if (name)
        loader.renames.emplace_back(name, replacement ? replacement : name);
    else
        loader.renames.clear();
    // Opened libraries stay loaded (their functions may be in use); they are only looked up again.
    for (void*& handle : loader.handles) handle = nullptr;
    loader.tried = false;
    loader.table.store(nullptr, std::memory_order_release);
}
