/*
 * Keeps a factory's objects in typed groups, and finds, creates, saves, loads and purges them
 * there. GetGroups supplies the slot array, in which a slot may be null. FindGroup matches a type
 * to a group, and creating, cloning and collecting build on that match. Purging works by marks:
 * old marks are cleared, reachable objects are marked through groups and child factories, then
 * unmarked ones are dropped or reported. The localized index is a separate, optional file, read
 * before the factory's own load and written after a purge.
 */
#include "ccore/cfactory.h"

#include "ccore/cfilesystem.h"

#include "ccore/cblockallocation.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cfile.h"
#include "ccore/cfixedstring.h"
#include "ccore/cgroup.h"
#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/creadblock.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"

namespace {

constexpr uint32_t LOCALIZED_INDEX_VERSION = 2;

bool Holds(cObject* const* objects, int count, const cObject* object) {
    for (int i = 0; i < count; ++i)
        if (objects[i] == object) return true;
    return false;
}

// Skips a saved group that does not fit its slot.
void SkipGroup(cFile& file) {
    // The file must stand at the group's own block, with its presence flag and type id already
    // read.
    cReadBlock skip(file, cReadBlock::VERSION_SKIP, true);
    skip.Skip();
    skip.End();
    cLogWarning("Read failed for previously saved group.  Group has been skipped.");
}

}  // namespace

cType* cFactory::Type() {
    // The function-local static registers the type on the first call, and once even if threads
    // race to it.
    static cType* s_pType =
        cType::Register("cFactory", "Factory", 5, cObject::Type(), nullptr, nullptr, nullptr, 0);
    return s_pType;
}

cFactory::cFactory(cBase* owner) : cObject(owner) {}

cType* cFactory::GetType() const { return Type(); }

#if !defined(KG_FINAL)
void cFactory::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cObject::Write(file);
    block.End();
}
#endif

bool cFactory::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    // A wrong version short-circuits the base read, yet the block is still ended below on both
    // paths.
    bool ok = block.IsVersion(1) && cObject::Read(file, pool);
    if (!ok) block.ReadFailed(Type());
    block.End();
    return ok;
}

// Returns the base class's result; what the groups return is ignored. The options reach the groups
// unchanged, and bit 1 makes a purgeable group that is not kept hold back its objects.
bool cFactory::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                       uint32_t options) {
    bool result = cObject::ForEach(mark, parent, visitor, userValue, options);
    int count = 0;
    cGroup** groups = GetGroups(count);
    for (int i = 0; groups && i < count; ++i)
        if (groups[i]) groups[i]->ForEach(mark, this, visitor, userValue, options);
    return result;
}

void cFactory::OnNameChanged() {
    if (cMemPool* pool = cMemPool::GetPool(this)) pool->SetName(GetName());
}

bool cFactory::Load() {
    // The result needs no check: a missing or outdated index also gives true.
    LoadLocalizedIndex();
    return cObject::Load();
}

bool cFactory::UsesParentFactory() const { return false; }

cFactory** cFactory::GetChildFactories(int& count) const {
    count = 0;
    return nullptr;
}

bool cFactory::DeleteUnreferenced(bool reportOnly) {
    // A mark left from an earlier pass would keep an unreachable object alive, so clearing has to
    // come first.
    ClearMarks(OF_MARKS);
    Mark(m_nMark);
    return Sweep(m_nMark, reportOnly);
}

cFactory* cFactory::GetParentFactory() const {
    // The walk starts at the owner, so a factory does not find itself, and the nearest enclosing
    // one wins.
    for (cBase* owner = GetOwner(); owner; owner = owner->GetOwner())
        if (cFactory* factory = DynamicCast<cFactory>(owner)) return factory;
    return nullptr;
}

// The first matching slot wins, so slot order matters when a type derives from the object types of
// two groups. The result may belong to a parent factory, but only where UsesParentFactory says so.
cGroup* cFactory::FindGroup(const cType* type) const {
    if (!type) return nullptr;
    int count = 0;
    cGroup** groups = GetGroups(count);
    for (int i = 0; groups && i < count; ++i)
        if (groups[i] && type->IsDerivedFrom(groups[i]->GetObjectType())) return groups[i];
    cFactory* parent = UsesParentFactory() ? GetParentFactory() : nullptr;
    return parent ? parent->FindGroup(type) : nullptr;
}

cObject* cFactory::FindObject(const cType* type, const cGUID& guid, bool searchParents) const {
    cGroup* group = FindGroup(type);
    cObject* object = group ? group->FindObject(guid) : nullptr;
    // This climb does not ask UsesParentFactory, unlike the one in FindGroup; searchParents alone
    // decides.
    cFactory* parent = !object && searchParents ? GetParentFactory() : nullptr;
    return parent ? parent->FindObject(type, guid, true) : object;
}

// Null means that no group fits or the group could not make the object. A failed Load still
// returns the object, flagged OF_PLACEHOLDER. An alternate file supplies the record directly, even
// for a type that has its own file.
cObject* cFactory::CreateObject(const cType* type, const cGUID& guid, uint32_t loadSize, cFile* file,
                                bool keep) {
    cGroup* group = FindGroup(type);
    if (!group) return nullptr;
    cMemPool* pool = cMemPool::GetPool(group);
    cBlockAllocation block;
    // Opened before the object exists, so that creating and loading it both fall between
    // BeginAlloc and End.
    block.BeginAlloc(pool, loadSize);
    cObject* object = group->CreateObject(type, guid, pool, false, keep);
    if (object) {
        if ((file && file->IsAlternate()) || !type->HasOwnFile()) {
            // Without a file there is nothing to read: the object stands in empty.
            if (file)
                object->Read(*file, pool);
            else
                object->AddFlags(OF_PLACEHOLDER);
        } else if (object->Load()) {
            object->RemoveFlags(OF_PLACEHOLDER);
        } else {
            object->AddFlags(OF_PLACEHOLDER);
        }
        object->SetLoadSize(block.nSize);
        object->AddFlags(OF_NETWORKED);
    }
    block.End();
    return object;
}

cObject* cFactory::CreatePlaceholder(const cType* type, const cGUID& guid, bool platformSpecific,
                                     uint32_t loadSize, bool keep) {
    // Nothing is read here, so the object stays as its class and the group set it up.
    cGroup* group = FindGroup(type);
    if (!group) return nullptr;
    cMemPool* pool = cMemPool::GetPool(group);
    cBlockAllocation block;
    block.BeginAlloc(pool, loadSize);
    cObject* object = group->CreateObject(type, guid, pool, platformSpecific, keep);
    block.End();
    return object;
}

cObject* cFactory::AddObject(const cObject* source, const cGUID& guid) {
    // The clone goes to the group for the source's exact type, which may be a parent factory's
    // group.
    cGroup* group = source ? FindGroup(source->GetType()) : nullptr;
    return group ? group->CloneObject(source, guid, cMemPool::GetPool(group)) : nullptr;
}

// Appends to out, so the caller must set count beforehand and provide room for the matches.
// Parents go first, which puts their objects ahead of this factory's own.
void cFactory::CollectObjects(const cType* type, cObject** out, int& count) const {
    if (cFactory* parent = GetParentFactory()) parent->CollectObjects(type, out, count);
    cGroup* group = FindGroup(type);
    // FindGroup may have returned a parent's group; its objects are the parent's to collect.
    if (!group || !group->HasAncestor(this)) return;
    for (cObject* object = group->GetFirst(); object; object = group->GetNext(object))
        if (object->IsA(type) && !Holds(out, count, object)) out[count++] = object;
}

#if !defined(KG_FINAL)
void cFactory::WriteGroups(cWriteBlock& block) const {
    int count = 0;
    cGroup** groups = GetGroups(count);
    if (!groups) count = 0;
    block.WriteU32(static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i) {
        // An empty slot still writes its false, so that later groups keep their slot numbers.
        // Slots {A, null, B} give 3, true A, false, true B, with a type id before each record.
        block.WriteBool(groups[i] != nullptr);
        if (!groups[i]) continue;
        block.WriteInt(groups[i]->GetType()->GetTypeId());
        groups[i]->Write(block.GetFile());
    }
}
#endif

bool cFactory::ReadGroups(cReadBlock& block, cMemPool* pool) {
    cFile& file = block.GetFile();
    uint32_t stored = block.ReadU32();
    int count = 0;
    cGroup** groups = GetGroups(count);
    if (!groups) count = 0;
    // Reading from an ordinary file replaces the present contents; an alternate file adds to them.
    if (!file.IsAlternate())
        for (int i = 0; i < count; ++i)
            if (groups[i]) groups[i]->DeleteAll();
    // A saved group that does not fit its slot is skipped and the next one meets the same slot.
    uint32_t slot = 0;
    // The bytes-left test ends the loop early when the stored count is larger than the block can
    // hold.
    for (uint32_t entry = 0; entry < stored && block.GetBytesLeft() > 0; ++entry) {
        if (!block.ReadBool()) {
            ++slot;
            continue;
        }
        int32_t typeId = block.ReadInt();
        cGroup* group = slot < static_cast<uint32_t>(count) ? groups[slot] : nullptr;
        // The type id and the pool must both match. If A, B, C were saved and the slots are now A,
        // C, then B meets slot 1 and is skipped, and C fills slot 1.
        if (group && group->GetType()->GetTypeId() == typeId && cMemPool::GetPool(group) == pool) {
            group->Read(file, pool);
            ++slot;
        } else {
            SkipGroup(file);
        }
    }
    return true;
}

void cFactory::DeleteGroups() {
    int count = 0;
    cGroup** groups = GetGroups(count);
    for (int i = 0; groups && i < count; ++i) {
        delete groups[i];
        // GetGroups hands out the live array, so the slot is nulled to keep later loops off the
        // deleted group.
        groups[i] = nullptr;
    }
}

void cFactory::ClearMarks(uint32_t mask) {
    // Masked with OF_MARKS so that a wide mask cannot strip the other flags.
    RemoveFlags(static_cast<uint16_t>(mask & OF_MARKS));
    int count = 0;
    cGroup** groups = GetGroups(count);
    for (int i = 0; groups && i < count; ++i)
        if (groups[i]) groups[i]->ClearMarks(mask);
    cFactory** children = GetChildFactories(count);
    for (int i = 0; children && i < count; ++i)
        if (children[i]) children[i]->ClearMarks(mask);
}

void cFactory::Mark(uint32_t mark) {
    // Option 1 stops membership in a purgeable group from counting as a reference.
    ForEach(mark, nullptr, nullptr, 0, 1);
    int count = 0;
    cFactory** children = GetChildFactories(count);
    for (int i = 0; children && i < count; ++i)
        if (children[i]) children[i]->Mark(mark);
}

bool cFactory::Sweep(uint32_t mark, bool reportOnly) {
    int count = 0;
    cFactory** children = GetChildFactories(count);
    for (int i = 0; children && i < count; ++i)
        if (children[i]) children[i]->Sweep(mark, false);
    return SweepGroups(0, reportOnly);
}

// The given mark bits are taken off each object before it is tested. With 0 nothing is taken off,
// so a single remaining mark saves an object.
bool cFactory::SweepGroups(uint32_t mark, bool reportOnly) {
    int count = 0;
    cGroup** groups = GetGroups(count);
    for (int i = 0; groups && i < count; ++i)
        if (groups[i]) groups[i]->DeleteUnreferenced(mark, reportOnly);
    return true;
}

// Gives up one mark in this factory's own groups. With marks 1 and 2, an object carrying 3 keeps 2
// and survives, while one carrying 1 is destroyed, unless its group is kept or not purgeable.
bool cFactory::ReleaseMark(uint32_t mark) {
    int count = 0;
    cGroup** groups = GetGroups(count);
    for (int i = 0; groups && i < count; ++i)
        if (groups[i]) groups[i]->ClearMarks(mark);
    return SweepGroups(0, false);
}

bool cFactory::LoadLocalizedIndex() {
    cFixedString path;
    BuildLocalizedPath(path, GetType(), GetGUID());
    return ReadLocalizedFile(path.c_str(), cMemPool::GetPool(this));
}

bool cFactory::ReadLocalizedFile(const char* path, cMemPool* pool) {
    // Asked first: a failed open on a worker thread would count as a storage failure.
    if (!cFileSystem::Exists(path)) return true;
    cFile file;
    if (!file.Open(path)) return true;
    cReadBlock block(file, LOCALIZED_INDEX_VERSION, true);
    // Entries are a true followed by one group's references; a false or the block's end closes the
    // list.
    if (block.IsVersion(LOCALIZED_INDEX_VERSION)) {
        while (block.GetBytesLeft() > 0 && block.ReadBool()) cGroup::ReadLocalizedRefs(file, pool);
    } else {
        block.ReadFailed(Type());
    }
    block.End();
    file.Close();
    return true;
}

#if !defined(KG_FINAL)
bool cFactory::SaveLocalizedIndex() {
    cFixedString path;
    BuildLocalizedPath(path, GetType(), GetGUID());
    cFile file;
    if (!file.Create(path.c_str())) return false;
    cWriteBlock block(file, LOCALIZED_INDEX_VERSION);
    cFactory* parent = UsesParentFactory() ? GetParentFactory() : nullptr;
    cFactory* root = parent ? parent : this;
    // Purging first keeps dead objects out of the index. It leaves its marks on the survivors, so
    // they are cleared before the marking below.
    root->DeleteUnreferenced(false);
    root->ClearMarks(OF_MARKS);
    // The objects that this factory reaches and the factories it draws on do not.
    for (cFactory* factory = this; factory;
         factory = factory->UsesParentFactory() ? factory->GetParentFactory() : nullptr) {
        // Must run before this factory's groups are written, because WriteLocalizedRefs selects by
        // the marks.
        factory->ForEach(factory->GetMark(), nullptr, nullptr, 0, 1);
        int count = 0;
        cGroup** groups = factory->GetGroups(count);
        for (int i = 0; groups && i < count; ++i) {
            if (!groups[i] || !groups[i]->IsPurgeable()) continue;
            block.WriteBool(true);
            // The comparison is exact: with mark 1 here and 2 on the parent, an object in the
            // parent's group that both reach carries 3 and is left out.
            groups[i]->WriteLocalizedRefs(file, m_nMark);
        }
    }
    block.WriteBool(false);
    block.End();
    file.Close();
    return true;
}
#endif

bool cMemPool::Contains(const void* p, const cMemPool* pool, uint32_t marks) {
    if (!p) return false;
    cMemAllocator* allocator = pool ? pool->GetAllocator() : nullptr;
    if (allocator && allocator->Contains(p)) return true;
    // Outside the allocator p is treated as a cBase, so callers passing marks must hand in such a
    // pointer.
    if (!marks) return false;
    const cObject* object = cBase::GetOwnerObject(static_cast<const cBase*>(p));
    uint32_t own = object ? (object->GetFlags() & cObject::OF_MARKS) : 0;
    // True if the owner object has marks and none outside the given set: with marks 3, an object
    // marked 1 passes, while 5 or 0 fails.
    return own != 0 && (own & ~marks) == 0;
}
