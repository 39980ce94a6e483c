/*
 * Counts the references to objects and keeps one process-wide set of the listed ones. An object
 * joins the set in its constructor and leaves it in its destructor; the release that takes the
 * count to 0 calls OnFinalRelease, which deletes unless overridden. One mutex guards the set,
 * while the counts are atomic and need no lock.
 */
#include "d3d9object.h"

#include <cstdlib>
#include <mutex>
#include <unordered_set>

#include "d3d9/d3d9plat.h"
#include "d3d9calllog.h"

namespace {

// The live objects; reported when the process exits.
struct LiveObjects {
    std::mutex mutex;
    std::unordered_set<PlatD3D9Object*> objects;
    // The body runs before the members are destroyed, so the report can still lock the mutex and
    // walk the set.
    ~LiveObjects() { PlatD3D9ReportLiveObjects(); }
};
LiveObjects& TheLive() {
    static LiveObjects s_live;
    return s_live;
}

}  // namespace

PlatD3D9Object::PlatD3D9Object(std::string creator, bool listed)
    : m_creator(std::move(creator)), m_bListed(listed) {
    if (!m_bListed) return;
    LiveObjects& live = TheLive();
    std::lock_guard<std::mutex> guard(live.mutex);
    live.objects.insert(this);
}

PlatD3D9Object::~PlatD3D9Object() {
    if (!m_bListed) return;
    LiveObjects& live = TheLive();
    std::lock_guard<std::mutex> guard(live.mutex);
    live.objects.erase(this);
}

ULONG PlatD3D9Object::ReleaseObject() {
    // fetch_sub gives the count before the release: from 2 the caller gets 1, from 1
    // OnFinalRelease runs. The object may be gone after that, so only the local n is used.
    ULONG n = m_nRefs.fetch_sub(1, std::memory_order_acq_rel);
    if (n == 0) {
        // A release too many: the count stays at 0 and the object is not freed twice.
        m_nRefs.fetch_add(1, std::memory_order_relaxed);
        PlatD3D9Log("Release", "released more often than referenced: %s", m_creator.c_str());
        return 0;
    }
    if (n == 1) OnFinalRelease();
    return n - 1;
}

void PlatD3D9Releaser::Add(PlatD3D9Object* object) {
    if (!object) return;
    if (m_nCount == 64) std::abort();
    m_objects[m_nCount++] = object;
}

UINT PlatD3D9LiveObjectCount() {
    LiveObjects& live = TheLive();
    std::lock_guard<std::mutex> guard(live.mutex);
    return static_cast<UINT>(live.objects.size());
}

UINT PlatD3D9ReportLiveObjects() {
    LiveObjects& live = TheLive();
    std::lock_guard<std::mutex> guard(live.mutex);
    for (PlatD3D9Object* object : live.objects)
        PlatD3D9Log("live object", "%u references, created by %s", object->RefCount(),
                    object->Creator().c_str());
    return static_cast<UINT>(live.objects.size());
}
