/*
 * A separate sorted ring of commands under its own head; the work is done by cCommand's ring
 * functions, and Add refuses null and duplicate names.
 */
#include "ccore/ccommandlist.h"

#include "ccore/ccommand.h"

bool cCommandList::Add(cCommand* command) {
    return command && cCommand::InsertSorted(m_pHead, command, "cCommand already added!");
}

cCommand* cCommandList::Find(const char* name) const { return cCommand::FindIn(m_pHead, name); }

cCommand* cCommandList::FindPrefix(const char* prefix, const cCommand* start, bool forward) const {
    return cCommand::FindPrefixIn(m_pHead, prefix, start, forward);
}
