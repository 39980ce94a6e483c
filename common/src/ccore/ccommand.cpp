/*
 * Keeps commands in circular doubly linked lists sorted by name without regard to case, where the
 * head is the first name. The ring functions take the head as an argument, so the registry of
 * names here and other lists can share them. FindOrAdd fills the registry from a fixed static
 * table, so its entries keep their addresses.
 */
#include "ccore/ccommand.h"

#include "ccore/cassert.h"
#include "ccore/cstrutil.h"

namespace {

// The registry's entries, built by start-up (or at the first name added before it).
cCommand* Names() {
    static cCommand s_names[cCommand::MAX_COMMAND_NAMES];
    return s_names;
}
int s_nNamesUsed = 0;
cCommand* s_pNamesHead = nullptr;

int CompareNoCase(const char* a, const char* b) { return cStrCompare(a, b, true); }

bool StartsWithNoCase(const char* name, const char* prefix) {
    int length = cStrLength(prefix);
    // An empty prefix matches any name, which lets FindPrefix step through a whole ring.
    return length == 0 || cStrCompareN(name, prefix, length, true) == 0;
}

}  // namespace

cCommand::cCommand(const char* name) { SetName(name); }

void cCommand::SetName(const char* name) {
    cStrCopyN(m_name.GetBuffer(), name, cFixedString::cFIXEDSTRING_SIZE);
}

bool cCommand::InsertSorted(cCommand*& head, cCommand* command, [[maybe_unused]] const char* message) {
    if (!head) {
        head = command->m_pNext = command->m_pPrev = command;
        return true;
    }
    cCommand* next = head;
    do {
        int nCmp = CompareNoCase(command->m_name.c_str(), next->m_name.c_str());
        cASSERTMSG(nCmp != 0, message);
        // A name already in the ring is refused and the ring stays as it was.
        if (nCmp == 0) return false;
        if (nCmp < 0) break;
        next = next->m_pNext;
    } while (next != head);
    // The loop also ends at head after a full round, when the name sorts last, so the comparison
    // is needed to tell the cases apart. In a ring of b and d, a becomes the new head, while e is
    // linked before b as the tail.
    bool newHead = next == head && CompareNoCase(command->m_name.c_str(), head->m_name.c_str()) < 0;
    command->m_pNext = next;
    command->m_pPrev = next->m_pPrev;
    next->m_pPrev->m_pNext = command;
    next->m_pPrev = command;
    if (newHead) head = command;
    return true;
}

cCommand* cCommand::FindIn(cCommand* head, const char* name) {
    if (!head || !name) return nullptr;
    cCommand* command = head;
    do {
        if (CompareNoCase(command->m_name.c_str(), name) == 0) return command;
        command = command->m_pNext;
    } while (command != head);
    return nullptr;
}

cCommand* cCommand::FindPrefixIn(cCommand* head, const char* prefix, const cCommand* start, bool forward) {
    if (!head || !prefix) return nullptr;
    // The search begins beside start, not at it, and wraps round. start itself is tested last, so
    // it is returned when no other name matches.
    cCommand* first = start ? (forward ? start->m_pNext : start->m_pPrev) : (forward ? head : head->m_pPrev);
    if (!first) return nullptr;  // start is in no ring
    cCommand* command = first;
    do {
        if (StartsWithNoCase(command->m_name.c_str(), prefix)) return command;
        command = forward ? command->m_pNext : command->m_pPrev;
    } while (command != first);
    return nullptr;
}

cCommand* cCommand::FindOrAdd(const char* name) {
    if (cCommand* found = Find(name)) return found;
    int nUsed = s_nNamesUsed;
    cASSERTMSG(nUsed < MAX_COMMAND_NAMES, "cCommand: all 32 command names are taken");
    // A full table yields null, which callers have to expect.
    if (nUsed >= MAX_COMMAND_NAMES) return nullptr;
    cCommand* command = &Names()[s_nNamesUsed++];
    command->SetName(name);
    InsertSorted(s_pNamesHead, command, nullptr);
    return command;
}

void cCommand::InitRegistry() { Names(); }

cCommand* cCommand::Find(const char* name) { return FindIn(s_pNamesHead, name); }

cCommand* cCommand::GetFirst() { return s_pNamesHead; }

cCommand* cCommand::FindPrefix(const char* prefix, const cCommand* start, bool forward) {
    return FindPrefixIn(s_pNamesHead, prefix, start, forward);
}
