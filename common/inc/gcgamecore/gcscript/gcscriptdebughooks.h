#pragma once
// Observers of the script runtime for debugging tools: a circular list of gcScriptDebugHook objects
// headed by one global pointer. The game registers none, so every notification finds the list
// empty unless a tool adds an observer. Main thread only.

#include <cstdint>

class gcEvent;
class gcExpression;

class gcScriptDebugHook {
public:
    gcScriptDebugHook() = default;
    // Leaves the list when it is still in it.
    virtual ~gcScriptDebugHook();
    gcScriptDebugHook(const gcScriptDebugHook&) = delete;
    gcScriptDebugHook& operator=(const gcScriptDebugHook&) = delete;

    // The six notifications, in the order of their kinds 0 to 5; each does nothing here.
    virtual void OnEventCreated(gcEvent* event);
    virtual void OnEventDestroyed(gcEvent* event);
    virtual void OnEventRead(gcEvent* event);
    virtual void OnScriptFinished(gcEvent* event);
    virtual void OnNodeRun(gcEvent* event, gcExpression* node);
    virtual void OnBreak(gcEvent* event, gcExpression* node);

    // The next observer of the ring.
    gcScriptDebugHook* GetNext() const { return m_pNext; }

private:
    friend class gcScriptDebugHooks;
    gcScriptDebugHook* m_pNext = nullptr;
    gcScriptDebugHook* m_pPrev = nullptr;
};

class gcScriptDebugHooks {
public:
    enum eKind : int {
        EVENT_CREATED = 0,
        EVENT_DESTROYED = 1,
        EVENT_READ = 2,
        SCRIPT_FINISHED = 3,
        NODE_RUN = 4,
        BREAK = 5,
    };

    // Puts the observer at the end of the ring (once); Remove takes it out again.
    static void Add(gcScriptDebugHook* hook);
    static void Remove(gcScriptDebugHook* hook);
    // The first observer, null when there is none.
    static gcScriptDebugHook* GetHead() { return s_pHead; }

    // Calls the kind's operation on every observer from the head, following the links until they
    // lead back to the head or the head becomes null; an unknown kind stops the walk. One test
    // when there is no observer.
    static void Notify(int kind, gcEvent* event, gcExpression* node = nullptr) {
        if (s_pHead) NotifyAll(kind, event, node);
    }

private:
    static void NotifyAll(int kind, gcEvent* event, gcExpression* node);

    static inline gcScriptDebugHook* s_pHead = nullptr;
};
