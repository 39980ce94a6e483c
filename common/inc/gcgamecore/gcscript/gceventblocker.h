#pragma once
// Holds scripts off for a scope: while state is restored or replicated, or a map leaves the world,
// no event, handler or state message runs. Blockers nest.

#include "gcgamecore/gcscript/gcevent.h"

class gcEventBlocker {
public:
    gcEventBlocker() { gcEvent::EnableEvents(false); }
    ~gcEventBlocker() { gcEvent::EnableEvents(true); }
    gcEventBlocker(const gcEventBlocker&) = delete;
    gcEventBlocker& operator=(const gcEventBlocker&) = delete;
};
