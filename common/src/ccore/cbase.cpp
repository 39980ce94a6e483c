/*
 * Supplies the defaults that derived objects start from: load, save and setup hooks that do
 * nothing, questions passed up the owner chain, and type tests answered through the virtual
 * GetType.
 */
#include "ccore/cbase.h"

#include "ccore/cmempool.h"
#include "ccore/ctype.h"

cType* cBase::Type() {
    static cType* s_pType = cType::Register("cBase", "Base", 1, nullptr, nullptr, nullptr, nullptr, 0);
    return s_pType;
}

cType* cBase::GetType() const { return Type(); }

// The copy is built from the dynamic type's record, then filled by its own CopyFrom; null when
// there is no type or New gives nothing.
cBase* cBase::Clone(cMemPool* pool, cBase* owner) const {
    const cType* type = GetType();
    cBase* copy = type ? type->New(pool, owner) : nullptr;
    if (copy) copy->CopyFrom(this);
    return copy;
}

// Climbs to the ownerless root and returns it, unless an override on the way stops the climb.
cBase* cBase::SetDirty() { return m_pOwner ? m_pOwner->SetDirty() : this; }

bool cBase::IsEditable() const { return m_pOwner && m_pOwner->IsEditable(); }

#if !defined(KG_FINAL)
void cBase::Write(cFile&) const {}
#endif

bool cBase::Read(cFile&, cMemPool*) { return true; }

void cBase::Initialize(cMemPool*, bool) {}

#if !defined(KG_FINAL)
void cBase::GetName(char* out, int size) const {
    if (out && size > 0) out[0] = 0;
}
#endif

uint32_t cBase::Query8() const { return 0; }

cBase::~cBase() = default;

void cBase::OnPoolReset(cMemPool*, uint32_t) {}

bool cBase::ForEach(uint32_t, cBase* parent, cVisitFunc visitor, uintptr_t userValue, uint32_t) {
    return visitor ? visitor(parent, this, userValue) : false;
}

// The search starts at the owner, so an object is not its own ancestor.
bool cBase::HasAncestor(const cBase* object) const {
    if (!object) return false;
    for (const cBase* link = m_pOwner; link; link = link->m_pOwner)
        if (link == object) return true;
    return false;
}

bool cBase::IsA(const cType* type) const {
    const cType* own = GetType();
    return own && own->IsDerivedFrom(type);
}

// As this is noexcept, a null result makes the new expression yield null without running the
// constructor.
void* cBase::operator new(size_t size) noexcept { return cMemNew(size, 16); }

void* cBase::operator new(size_t size, std::align_val_t align) noexcept {
    return cMemNew(size, static_cast<size_t>(align));
}

void cBase::operator delete(void* p) noexcept { cMemFree(p); }

void cBase::operator delete(void* p, std::align_val_t) noexcept { cMemFree(p); }
