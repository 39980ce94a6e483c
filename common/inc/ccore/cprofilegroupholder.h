#pragma once
// The function-local holder of a profiled site's group: made on the site's first call, it builds
// the group, and at exit it deletes it with its blocks.
//
//   static cProfileGroupHolder s_group("PhysicsUpdate");
//   cProfileScope scope(s_group.Get(), this);

#include "ccore/cexittrace.h"
#include "ccore/cprofilegroup.h"

class cProfileGroupHolder {
public:
    // Builds the group of the site name (kept, not copied).
    explicit cProfileGroupHolder(const char* name) : m_group(name) {}
    ~cProfileGroupHolder() { cExitTraceNote("profile group", m_group.GetName()); }
    cProfileGroupHolder(const cProfileGroupHolder&) = delete;
    cProfileGroupHolder& operator=(const cProfileGroupHolder&) = delete;

    // The site's group.
    cProfileGroup* Get() { return &m_group; }

private:
    cProfileGroup m_group;
};
