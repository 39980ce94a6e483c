/*
 * Stores objects in files named by their GUID and answers questions about owner chains. An object
 * file is one outer block holding a header block and then the object's own record; Save writes
 * them in that order, and Load and PeekFileHeader depend on it. The path is put together from the
 * type's directory and extension, the GUID and the platform and language settings. Types without a
 * file of their own leave dirty marking and the final editable test to cBase.
 */
#include "ccore/cobject.h"

#include "ccore/ccore.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cfactory.h"
#include "ccore/cfile.h"
#include "ccore/cfilesystem.h"
#include "ccore/cfixedstring.h"
#include "ccore/cgroup.h"
#include "ccore/clanguage.h"
#include "ccore/cmempool.h"
#include "ccore/cobjectfileheader.h"
#include "ccore/creadblock.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"

namespace {

constexpr uint32_t OUTER_VERSION = 1;

const char* Text(const char* text) { return text ? text : ""; }

// The name of a link of an owner chain (its GetName, so that objects naming themselves otherwise,
// such as events, take part); objects without a name have an empty one.
void NameOf(const cBase* object, char* out, int size) {
#if defined(KG_FINAL)
    const cNamed* named = DynamicCast<cNamed>(object);
    cStrCopyN(out, named ? named->GetName() : "", size);
#else
    object->GetName(out, size);
#endif
}

// Appends the names from the nearest cObject above object (or the chain's root) down to object.
void AppendOwnerPath(const cBase* object, char* out, int size) {
    // Recursing before appending puts the outermost name first, as in "Level:Door:Hinge". The
    // nearest cObject ends the climb and is itself part of the path.
    if (!cObject::Cast(object) && object->GetOwner()) AppendOwnerPath(object->GetOwner(), out, size);
    char name[256];
    NameOf(object, name, sizeof(name));
    if (!*name) return;
    // The separator is added only behind existing text, so links without a name leave no empty
    // parts.
    if (*out) cStrCatN(out, ":", size);
    cStrCatN(out, name, size);
}

}  // namespace

cType* cObject::Type() {
    // The static registers the type once, on first use. cNamed::Type() is evaluated as an
    // argument, so the base type is registered before this one.
    static cType* s_pType =
        cType::Register("cObject", "Object", 3, cNamed::Type(), nullptr, nullptr, nullptr, 0);
    return s_pType;
}

cObject* cObject::Cast(cBase* object) { return DynamicCast<cObject>(object); }

const cObject* cObject::Cast(const cBase* object) { return DynamicCast<cObject>(object); }

cObject::cObject(cBase* owner) : cNamed(owner) {}

cObject::~cObject() {
    // An object with a null handle is unknown to the manager, so neither it nor an owning group is
    // told.
    if (m_handle.IsNull()) return;
    if (cGroup* group = DynamicCast<cGroup>(GetOwner())) group->RemoveObject(this);
    cManager::Remove(this);
}

cObject& cObject::operator=(const cObject& other) {
    cNamed::operator=(other);
    // Stored flags are added to those already set, not exchanged for them, and this function
    // leaves m_guid alone.
    AddFlags(other.m_nFlags & OF_STORED);
    return *this;
}

cType* cObject::GetType() const { return Type(); }

// The copy comes from the pool's factory under a new random GUID. Without a pool that has a
// factory the result is null; the owner argument is ignored.
cBase* cObject::Clone(cMemPool* pool, cBase*) const {
    cFactory* factory = pool ? pool->GetFactory() : nullptr;
    cASSERTEXPR(factory != nullptr, "pFactory != NULL", nullptr);
    if (!factory) return nullptr;
    cGUID guid;
    return factory->AddObject(this, cRandomGUID(guid));
}

// Returns the object that was marked: this one if its type has its own file, otherwise whatever
// cBase::SetDirty finds.
cBase* cObject::SetDirty() {
    if (!HasOwnFile()) return cBase::SetDirty();
    cASSERTEXPR(IsEditable(), "IsEditable( )", nullptr);
    AddFlags(OF_DIRTY);
    return this;
}

// For a type with its own file the answer depends on the file's read-only state, asked anew at
// each call, so it can change between calls.
bool cObject::IsEditable() const {
    if (IsLocked() || IsPlaceholder()) return false;
    if (!HasOwnFile()) return cBase::IsEditable();
    cFixedString path;
    GetFilePath(path);
    return !cFileSystem::IsReadOnly(path.c_str());
}

#if !defined(KG_FINAL)
void cObject::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    // The base record is nested in front of the flags; Read takes them in the same order.
    cNamed::Write(file);
    block.WriteU16(static_cast<uint16_t>(m_nFlags & OF_FILEFLAGS));
    block.End();
}
#endif

bool cObject::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    // Version 1 records end after the base record: they hold no flags word, and the current flags
    // then stay as they are.
    bool ok = block.IsVersion(1) && cNamed::Read(file, pool);
    if (ok) {
        // Only the stored flags come from the file, whatever else a damaged word holds.
        if (block.GetVersion() >= 2)
            m_nFlags = static_cast<uint16_t>((m_nFlags & ~OF_FILEFLAGS) | (block.ReadU16() & OF_FILEFLAGS));
        // Comes after the merge of the stored flags so that the merge cannot undo the mark.
        if (file.IsAlternate()) AddFlags(OF_DIRTY);
        ok = !block.HasFailed();
    }
    if (!ok) block.ReadFailed(Type());
    block.End();
    return ok;
}

bool cObject::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                      uint32_t options) {
    bool result = cBase::ForEach(mark, parent, visitor, userValue, options);
    // Only the bits in OF_MARKS are taken from mark, so a caller's value cannot set other flags.
    if (!m_handle.IsNull()) AddFlags(static_cast<uint16_t>(mark & OF_MARKS));
    return result;
}

#if !defined(KG_FINAL)
bool cObject::Save() {
    cASSERTEXPR(m_guid.IsValid(), "m_guid.IsValid( )", nullptr);
    cASSERTEXPR(IsDirty(), "IsDirty( )", nullptr);
    // A placeholder reports success without its file being opened or replaced.
    if (IsPlaceholder()) return true;
    cFixedString path;
    GetFilePath(path);
    cFile file;
    if (!file.Create(path.c_str())) return false;
    cWriteBlock outer(file, OUTER_VERSION);
    WriteFileHeader(file);
    Write(file);
    // Cleared only once the record is written; if Create fails above, the object stays dirty and
    // can be saved again.
    RemoveFlags(OF_DIRTY);
    outer.End();
    file.Close();
    return true;
}
#endif

bool cObject::Load() {
    cASSERTEXPR(m_guid.IsValid(), "m_guid.IsValid( )", nullptr);
    cFixedString path;
    GetFilePath(path);
    cFile file;
    if (!file.Open(path.c_str())) return false;
    cReadBlock outer(file, OUTER_VERSION, true);
    cObjectFileHeader header;
    bool ok = ReadFileHeader(file, header);
    // Must come before Read, which may set OF_DIRTY again for an alternate file.
    RemoveFlags(OF_DIRTY);
    // Read stands in front of the && so that it runs even after a bad header; either failure makes
    // the result false.
    ok = Read(file, cMemPool::GetPool(this)) && ok;
    // Whatever the object did not read is left behind.
    outer.Skip();
    m_nRevision = header.nRevision;
    AddFlags(OF_NETWORKED);
    outer.End();
    file.Close();
    return ok;
}

void cObject::GetDataFileName(int, cFixedString&) const {}

int cObject::GetDataFileCount() const { return 0; }

int32_t cObject::GetHeaderValue() const { return 0; }

bool cObject::HasOwnFile() const {
    const cType* type = GetType();
    return type && type->HasOwnFile();
}

void cObject::GetFilePath(cFixedString& out) const {
    BuildFilePath(out, GetType(), m_guid, IsPlatformSpecific(), IsLocalized());
}

// Builds root/directory/[platform/][language/]guid.extension. A null type, or a null text from it,
// leaves its part empty.
void cObject::BuildFilePath(cFixedString& out, const cType* type, const cGUID& guid, bool platform,
                            bool language) {
    char text[CGUID_TEXT_SIZE];
    out.Format("%s/%s/", cFileSystem::GetDataRoot(), Text(type ? type->GetDirectory() : nullptr));
    if (platform) out.AppendFormat("%s/", Text(cCore::GetPlatformName(cCore::GetPlatform())));
    if (language) out.AppendFormat("%s/", cLanguage::GetCode(cLanguage::Get(cLanguage::TYPE_TEXT)));
    out.AppendFormat("%s.%s", guid.Format(text), Text(type ? type->GetExtension() : nullptr));
}

// Unlike BuildFilePath, this always has a language directory, has no platform directory and ends
// in ".loc" for every type.
void cObject::BuildLocalizedPath(cFixedString& out, const cType* type, const cGUID& guid) {
    char text[CGUID_TEXT_SIZE];
    out.Format("%s/%s/%s/%s.loc", cFileSystem::GetDataRoot(), Text(type ? type->GetDirectory() : nullptr),
               cLanguage::GetCode(cLanguage::Get(cLanguage::TYPE_TEXT)), guid.Format(text));
}

#if !defined(KG_FINAL)
uint32_t cObject::WriteFileHeader(cFile& file) {
    cWriteBlock block(file, HEADER_VERSION);
    // Taken after the block was opened, so it is the position of the word that stores it.
    // ReadFileHeader checks exactly this.
    uint32_t offset = file.GetCurrentPos();
    cGUID stamp;
    // Each save draws a new 16-bit revision at random; revisions can be compared for equality but
    // have no order.
    m_nRevision = static_cast<uint16_t>(cRandomGUID(stamp).GetSecond() & 0xFFFF);
    const cType* type = GetType();
    block.WriteU32(offset);
    block.WriteInt(m_nRevision);
    block.WriteGUID(m_guid);
    block.WriteName(m_name);
    block.WriteInt(type ? type->GetTypeId() : 0);
    block.WriteInt(GetHeaderValue());
    block.WriteInt(static_cast<int32_t>(m_nLoadSize));
    block.End();
    return offset;
}
#endif

bool cObject::ReadFileHeader(cFile& file, cObjectFileHeader& header) {
    cReadBlock block(file, HEADER_VERSION, true);
    bool ok = block.IsVersion(1);
    if (ok) {
        // What tells a header from any record of the same version: its first word is its own
        // offset, the revision is 16 bits and the type id names a registered type.
        const uint32_t at = file.GetCurrentPos();
        // The position must be taken before this read moves it on.
        const uint32_t offset = block.ReadU32();
        const int32_t revision = block.ReadInt();
        header.nRevision = static_cast<uint16_t>(revision);
        block.ReadGUID(header.guid);
        block.ReadName(header.name);
        header.nTypeId = block.ReadInt();
        header.nHeaderValue = block.ReadInt();
        // Version 1 headers carry no load size, which is reported as 0.
        header.nLoadSize = block.GetVersion() >= 2 ? block.ReadU32() : 0;
        // The revision is tested in its full 32 bits, as the cast above has already cut the copy
        // in the header. The header's fields are filled in even when this test fails, so callers
        // must look at the result.
        ok = !block.HasFailed() && offset == at && revision >= 0 && revision <= 0xFFFF &&
             cType::Find(header.nTypeId) != nullptr;
    }
    if (!ok) block.ReadFailed(Type());
    block.End();
    return ok;
}

// Reads the header without creating an object or reading its record; the remainder of the outer
// block is left unread.
bool cObject::PeekFileHeader(const char* path, cObjectFileHeader& header) {
    cFile file;
    if (!file.Open(path)) return false;
    cReadBlock outer(file, OUTER_VERSION, false);
    bool ok = ReadFileHeader(file, header);
    file.Close(false);
    return ok;
}

bool cObject::SetNameFromGUID(const cGUID& guid, const cType*, uint32_t, uint32_t, cName& name) {
    char text[CGUID_TEXT_SIZE];
    name = cName(guid.Format(text));
    return true;
}

// The search starts with the object itself, so a cObject is its own answer; a null object or a
// chain without a cObject gives null.
cObject* cBase::GetOwnerObject(const cBase* object) {
    for (const cBase* link = object; link; link = link->GetOwner())
        if (const cObject* found = cObject::Cast(link)) return const_cast<cObject*>(found);
    return nullptr;
}

void cBase::GetOwnerPathName(const cBase* object, char* out, int size) {
    if (!out || size <= 0) return;
    // AppendOwnerPath adds to what is there, so the buffer must start out empty.
    out[0] = 0;
    if (!object) {
        cStrCopyN(out, "<none>", size);
        return;
    }
    AppendOwnerPath(object, out, size);
}
