/*
 * Creates COM objects in process from a table of registered factories. PlatComRegisterClass fills
 * the table, and CoCreateInstance looks a class up there once the calling thread has entered an
 * apartment, then asks the new object for the wanted interface. One mutex guards both the table
 * and the queue of failures that tests ask for, while the live-object count is atomic and the
 * apartment count is per thread.
 */
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "com/complat.h"
#include "win32/winerror.h"

namespace {

struct ClassEntry {
    CLSID clsid;
    std::string name;
    PlatComFactory factory;
};

struct ComState {
    std::mutex lock;
    std::vector<ClassEntry> classes;
    std::vector<std::string> failures;
};

// Built on first use, so a registration made during static initialisation already finds it
// constructed.
ComState& State() {
    static ComState s_state;
    return s_state;
}

std::atomic<UINT> s_nLive{0};
// Apartment entries of the calling thread.
thread_local int t_nApartment = 0;

// Call with the lock held. The result points into the vector, where a later registration may move
// it, so copy what is needed before unlocking.
const ClassEntry* FindClass(REFCLSID clsid) {
    for (const ClassEntry& entry : State().classes)
        if (entry.clsid == clsid) return &entry;
    return nullptr;
}

}  // namespace

HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit) {
    if (reserved) return E_INVALIDARG;
    if (coInit != COINIT_APARTMENTTHREADED) {
        PlatUnsupported("CoInitializeEx", "apartments other than COINIT_APARTMENTTHREADED");
        return RPC_E_CHANGED_MODE;
    }
    // The first entry gives S_OK and a second S_FALSE, but both count, so each needs its own
    // CoUninitialize.
    return t_nApartment++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (t_nApartment > 0) --t_nApartment;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, LPVOID* object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (!(context & CLSCTX_INPROC_SERVER)) {
        PlatUnsupported("CoCreateInstance", "class contexts without CLSCTX_INPROC_SERVER");
        return E_INVALIDARG;
    }
    if (t_nApartment == 0) return CO_E_NOTINITIALIZED;
    PlatComFactory factory = nullptr;
    std::string name;
    {
        // The lock must end with this block: PlatComTakeFailure takes the same non-recursive
        // mutex, and the factory should not run under it.
        std::lock_guard<std::mutex> guard(State().lock);
        const ClassEntry* entry = FindClass(clsid);
        if (!entry) return REGDB_E_CLASSNOTREG;
        factory = entry->factory;
        name = entry->name;
    }
    if (PlatComTakeFailure(name.c_str())) return E_FAIL;
    IUnknown* created = factory();
    if (!created) return E_OUTOFMEMORY;
    HRESULT hr = created->QueryInterface(riid, object);
    // Drops the factory's reference whether or not the query succeeded; on success the caller
    // holds the one QueryInterface added.
    created->Release();
    return hr;
}

bool PlatComRegisterClass(REFCLSID clsid, const char* name, PlatComFactory factory) {
    if (!name || !factory) return false;
    std::lock_guard<std::mutex> guard(State().lock);
    if (FindClass(clsid)) return false;
    State().classes.push_back({clsid, name, factory});
    return true;
}

UINT PlatComLiveObjectCount() { return s_nLive.load(); }

PlatComObjectCounter::PlatComObjectCounter() { ++s_nLive; }

PlatComObjectCounter::~PlatComObjectCounter() { --s_nLive; }

void PlatFailNextComCall(const char* name) {
    if (!name) return;
    std::lock_guard<std::mutex> guard(State().lock);
    State().failures.emplace_back(name);
}

void PlatComClearFailures() {
    std::lock_guard<std::mutex> guard(State().lock);
    State().failures.clear();
}

bool PlatComTakeFailure(const char* name) {
    std::lock_guard<std::mutex> guard(State().lock);
    std::vector<std::string>& failures = State().failures;
    for (size_t i = 0; i < failures.size(); ++i) {
        if (failures[i] == name) {
            // Removes one match only, so a name queued twice fails two calls.
            failures.erase(failures.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}
