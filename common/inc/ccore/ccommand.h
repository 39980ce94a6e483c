#pragma once
// Named commands in rings sorted by name without case. The process keeps a registry of up to 32
// names; command lists keep their own commands the same way.

#include "ccore/cfixedstring.h"

class cCommand {
public:
    static constexpr int MAX_COMMAND_NAMES = 32;

    // A command that is in no ring yet; the name is copied (at most 255 characters).
    explicit cCommand(const char* name = nullptr);
    cCommand(const cCommand&) = delete;
    cCommand& operator=(const cCommand&) = delete;

    const char* GetName() const { return m_name.c_str(); }
    // Neighbours in the command's ring; the command itself when it is alone, null in no ring.
    cCommand* GetNext() const { return m_pNext; }
    cCommand* GetPrev() const { return m_pPrev; }

    // The registry's entry of that name, added from the 32 static entries when missing; null (asserted)
    // when all are taken.
    static cCommand* FindOrAdd(const char* name);
    // Start-up: builds the registry's 32 entries, empty; later calls do nothing.
    static void InitRegistry();
    // The registry's entry of that name, or null.
    static cCommand* Find(const char* name);
    // The registry's first name in sorted order, or null.
    static cCommand* GetFirst();
    // Registry prefix search, as FindPrefixIn.
    static cCommand* FindPrefix(const char* prefix, const cCommand* start, bool forward);

    // Links the command into the ring before the first greater name (at the end otherwise; a new least
    // name becomes the head). An equal name asserts "nCmp != 0" with the message and is refused.
    static bool InsertSorted(cCommand*& head, cCommand* command, const char* message);
    // The command of the ring that compares equal to the name, or null.
    static cCommand* FindIn(cCommand* head, const char* name);
    // The next (or previous) command after start whose name begins with the prefix, without case;
    // from the head (or the last, backward) when start is null. Each command is looked at once,
    // start last; null when none matches.
    static cCommand* FindPrefixIn(cCommand* head, const char* prefix, const cCommand* start, bool forward);

private:
    void SetName(const char* name);

    cFixedString m_name;
    cCommand* m_pNext = nullptr;
    cCommand* m_pPrev = nullptr;
};
