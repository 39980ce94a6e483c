#pragma once
// Base of every object the stand-in hands out: its reference count and its entry in the list of
// live objects, which names the call that created it.

#include <atomic>
#include <string>

#include "d3d9/d3d9types.h"

class PlatD3D9Object {
public:
    // Listed among the live objects with the creating call's text unless it is part of another
    // object (a texture's levels).
    explicit PlatD3D9Object(std::string creator, bool listed = true);
    virtual ~PlatD3D9Object();
    PlatD3D9Object(const PlatD3D9Object&) = delete;
    PlatD3D9Object& operator=(const PlatD3D9Object&) = delete;

    ULONG AddRefObject() { return m_nRefs.fetch_add(1, std::memory_order_relaxed) + 1; }
    // The new count; at 0 the object's last reference is gone (OnFinalRelease).
    ULONG ReleaseObject();
    ULONG RefCount() const { return m_nRefs.load(std::memory_order_acquire); }
    const std::string& Creator() const { return m_creator; }

protected:
    // Deletes the object; a device tears down first.
    virtual void OnFinalRelease() { delete this; }

private:
    std::atomic<ULONG> m_nRefs{1};
    std::string m_creator;
    bool m_bListed;
};

// Implements the interface's reference counting on the object's own count.
template <class I>
class PlatD3D9Counted : public I, public PlatD3D9Object {
public:
    explicit PlatD3D9Counted(std::string creator) : PlatD3D9Object(std::move(creator)) {}
    ULONG AddRef() override { return AddRefObject(); }
    ULONG Release() override { return ReleaseObject(); }
};

// Releases the held interface when it goes out of scope: releases that may destroy an object run
// after the device's lock is left (declared before the lock's guard).
class PlatD3D9Releaser {
public:
    PlatD3D9Releaser() = default;
    PlatD3D9Releaser(const PlatD3D9Releaser&) = delete;
    PlatD3D9Releaser& operator=(const PlatD3D9Releaser&) = delete;
    ~PlatD3D9Releaser() {
        for (int i = 0; i < m_nCount; ++i) m_objects[i]->ReleaseObject();
    }
    // Takes over one reference (null is ignored); at most 64 per scope.
    void Add(PlatD3D9Object* object);

private:
    PlatD3D9Object* m_objects[64];
    int m_nCount = 0;
};
