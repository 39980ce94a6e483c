/*
 * Keeps profile blocks keyed by object, in groups that link themselves into one global list for as
 * long as they exist. A group owns the blocks inserted into it and deletes them.
 */
#include "ccore/cprofilegroup.h"

#include "ccore/cprofileblock.h"

cProfileGroup::cProfileGroup(const char* name) : m_sName(name ? name : ""), m_pNext(s_pFirst) {
    s_pFirst = this;
}

cProfileGroup::~cProfileGroup() {
    DeleteBlocks();
    // Groups live until exit, but one that goes must not stay reachable from the list.
    for (cProfileGroup** link = &s_pFirst; *link; link = &(*link)->m_pNext) {
        if (*link == this) {
            *link = m_pNext;
            break;
        }
    }
}

cProfileBlock* cProfileGroup::FindBlock(const cBase* key) const {
    cBlockSet::cIterator it = m_blocks.Find(cEntry{key, nullptr});
    return it.IsValid() ? it->m_pBlock : nullptr;
}

bool cProfileGroup::AddBlock(const cBase* key, cProfileBlock* block) {
    // On false the block still belongs to the caller, which must delete it, as MakeBlock does.
    return m_blocks.Insert(cEntry{key, block}).IsValid();
}

void cProfileGroup::DeleteBlocks() {
    for (cBlockSet::cIterator it(m_blocks); it.IsValid(); it.Next()) delete it->m_pBlock;
    m_blocks.Clear();
}
