#include "win32/winframe.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace {

using Listener = std::pair<PLATFRAMELISTENER, void*>;

std::mutex s_listenerMutex;
// Never destroyed: a device may go after the program's statics.
std::vector<Listener>& Listeners() {
    static auto* s_listeners = new std::vector<Listener>;
    return *s_listeners;
}

}  // namespace

void PlatAddFrameListener(PLATFRAMELISTENER listener, void* user) {
    if (!listener) return;
    std::lock_guard<std::mutex> lock(s_listenerMutex);
    Listeners().emplace_back(listener, user);
}

void PlatRemoveFrameListener(PLATFRAMELISTENER listener, void* user) {
    std::lock_guard<std::mutex> lock(s_listenerMutex);
    std::vector<Listener>& all = Listeners();
    auto found = std::find(all.begin(), all.end(), Listener(listener, user));
    if (found != all.end()) all.erase(found);
}

void PlatNotifyFramePresented() {
    // A copy, so that a listener may remove itself or others while the frame is announced.
    std::vector<Listener> listeners;
    {
        std::lock_guard<std::mutex> lock(s_listenerMutex);
        listeners = Listeners();
    }
    for (const Listener& listener : listeners) listener.first(listener.second);
}
