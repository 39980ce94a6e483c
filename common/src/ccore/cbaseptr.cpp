/*
 * Keeps either a child object or, when there is none, the owner's address in the single word
 * m_nWord, whose low bit is masked off to get the owner. A child is owned: the destructor, Set,
 * Clear and Assign delete it, while Release lets it go undeleted.
 */
#include "ccore/cbaseptr.h"

#include "ccore/cbase.h"
#include "ccore/cmempool.h"
#include "ccore/creadblock.h"
#include "ccore/cwriteblock.h"

cBasePtr<cBase>::~cBasePtr() {
    if (IsEmpty()) return;
    delete Get();
    m_nWord = 0;
}

cBase* cBasePtr<cBase>::GetOwner() const {
    if (IsEmpty()) return reinterpret_cast<cBase*>(m_nWord & ~uintptr_t(1));
    const cBase* child = Get();
    return child ? child->GetOwner() : nullptr;
}

void cBasePtr<cBase>::Set(cBase* child) {
    // Setting the same child again must stop here, or Clear would delete the object about to be
    // stored.
    if (reinterpret_cast<uintptr_t>(child) == m_nWord) return;
    Clear();
    if (child) m_nWord = reinterpret_cast<uintptr_t>(child);
}

void cBasePtr<cBase>::Clear() {
    cBase* child = Get();
    if (!child) return;
    // The owner is taken from the child before the delete, because afterwards this word alone
    // still holds it.
    m_nWord = Tag(child->GetOwner());
    delete child;
}

void cBasePtr<cBase>::Release() {
    if (const cBase* child = Get()) m_nWord = Tag(child->GetOwner());
}

void cBasePtr<cBase>::Assign(const cBasePtr& source) {
    if (&source == this) return;
    // Cloned before the old child goes: the source may live inside it.
    const cBase* from = source.Get();
    cBase* copy = from ? from->Clone(cMemPool::GetPool(this), GetOwner()) : nullptr;
    Clear();
    if (copy) m_nWord = reinterpret_cast<uintptr_t>(copy);
}

#if !defined(KG_FINAL)
void cBasePtr<cBase>::Write(cWriteBlock& block) const { block.WriteObjectRef(Get()); }
#endif

bool cBasePtr<cBase>::Read(cReadBlock& block, const cType* required) {
    cBase* child = Get();
    cBase* owner = GetOwner();
    const bool ok = block.ReadObject(cMemPool::GetPool(this), owner, child, required);
    m_nWord = child ? reinterpret_cast<uintptr_t>(child) : Tag(owner);
    return ok;
}
