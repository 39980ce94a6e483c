/*
 * Saves references to objects and turns them back into handles. Read takes a record from a block,
 * then Resolve finds the object through the pool's factory, makes it from contents or makes a
 * placeholder, and the handle takes that object's value. Contents may follow the record in the
 * same file, so a path that does not load them has to skip them, or the next read would start in
 * their middle. Over the network an object id travels in place of the record.
 */
#include "ccore/chandle.h"

#include "ccore/cbitstream.h"
#include "ccore/cfactory.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cmanager.h"
#include "ccore/cmempool.h"
#include "ccore/cname.h"
#include "ccore/cobject.h"
#include "ccore/cobjectid.h"
#include "ccore/creadblock.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"

namespace {

constexpr int16_t REFERENCE_VERSION = 1;
// Four bytes of FF, which Read takes as two 16-bit values of -1; a negative type id means a null
// reference.
constexpr uint32_t NULL_REFERENCE = 0xFFFFFFFF;

// A reference record as read, before it is resolved.
struct cReference {
    const cType* pType = nullptr;
    cGUID guid;
    uint32_t nLoadSize = 0;
    cName name;
    bool bContents = false;
    bool bStripped = false;
};

const char* DisplayName(const cType* type) {
    const char* name = type ? type->GetDisplayName() : nullptr;
    return name ? name : "???";
}

void LogUnable(const char* what, const cReference& ref) {
    cLogWarning("Unable to %s %s: [%s] [0x%08x, 0x%08x]", what, DisplayName(ref.pType), ref.name.c_str(),
                ref.guid.GetFirst(), ref.guid.GetSecond());
}

// Contents that follow a reference and are not read: one block.
void SkipContents(cFile& file) {
    cReadBlock skip(file, cReadBlock::VERSION_SKIP, true);
    skip.Skip();
    skip.End();
}

// The object already there; inline contents after the reference are not needed.
void SkipDuplicate(const cObject* found, const cReference& ref, bool inlineCapable, cFile& file) {
    if (!inlineCapable || !ref.bContents) return;
    // In a stripped file, finding an object that has its own file is no cause for a warning; its
    // contents are skipped all the same.
    if (!(found->HasOwnFile() && ref.bStripped))
        cLogWarning("Duplicate instance found [%s]. Skipping instance in file.", found->GetName());
    SkipContents(file);
}

// An object made from the contents that follow or from its own file.
cObject* CreateFromContents(cFactory* factory, const cReference& ref, bool inlineCapable, cFile& file) {
    cObject* object = nullptr;
    // A stripped record with load size 0 asks for no object: none is made and no failure is
    // logged, but its contents are still skipped.
    bool wanted = !(ref.bStripped && ref.nLoadSize == 0);
    if (wanted && factory) object = factory->CreateObject(ref.pType, ref.guid, ref.nLoadSize, &file, false);
    if (!object && inlineCapable) SkipContents(file);
    if (!object && wanted) LogUnable("create", ref);
    return object;
}

// An empty stand-in for an object without contents or own file.
cObject* CreatePlaceholder(cFactory* factory, const cReference& ref) {
    cObject* object = nullptr;
    if (!(ref.bStripped && ref.nLoadSize == 0) && factory)
        object = factory->CreatePlaceholder(ref.pType, ref.guid, false, ref.nLoadSize, true);
    if (object)
        object->AddFlags(cObject::OF_PLACEHOLDER);
    else
        LogUnable("create", ref);
    return object;
}

cObject* Resolve(const cReference& ref, cMemPool* pool, cFile& file) {
    // Without a pool there is no factory: nothing is found or made, yet the calls below still skip
    // the contents.
    cFactory* factory = pool ? pool->GetFactory() : nullptr;
    cObject* found = factory ? factory->FindObject(ref.pType, ref.guid, true) : nullptr;
    // Tells whether contents can follow in this file: they can in a stripped file, or when the
    // type has no file of its own. Otherwise the contents flag refers to the object's own file and
    // there is nothing to skip here.
    bool inlineCapable = ref.bStripped || !ref.pType->HasOwnFile();
    if (found) {
        SkipDuplicate(found, ref, inlineCapable, file);
        return found;
    }
    cObject* object = nullptr;
    if (ref.bContents)
        object = CreateFromContents(factory, ref, inlineCapable, file);
    else if (inlineCapable)
        object = CreatePlaceholder(factory, ref);
    // Tested after both branches, since the factory may hand back a placeholder for contents too.
    if (object && object->IsPlaceholder()) {
        char name[cName::MAX_LENGTH];
        // At most 18 characters of the name are kept and a star marks the placeholder:
        // "abcdefghijklmnopqrstuvwxyz" becomes "abcdefghijklmnopqr*".
        cStrFormatN(name, cName::MAX_LENGTH, "%.18s*", ref.name.c_str());
        object->SetName(name);
        LogUnable("load", ref);
    }
    return object;
}

}  // namespace

void cHandle::Set(const cObject* object) { m_nValue = object ? object->GetHandle().GetValue() : 0; }

#if !defined(KG_FINAL)
void cHandle::Write(cWriteBlock& block, bool inlineContents) const {
    const cObject* object = Get();
    const cType* type = object ? object->GetType() : nullptr;
    if (!type) {
        block.WriteU32(NULL_REFERENCE);
        return;
    }
    block.WriteS16(static_cast<int16_t>(type->GetTypeId()));
    block.WriteS16(REFERENCE_VERSION);
    block.WriteGUID(object->GetGUID());
    block.WriteInt(static_cast<int32_t>(object->GetLoadSize()));
    block.WriteName(object->GetNameRecord());
    block.WriteBool(type->HasOwnFile() || inlineContents);
}
#endif

bool cHandle::Read(cReadBlock& block, cMemPool* pool) {
    cASSERT(m_nValue == 0);
    m_nValue = 0;
    int16_t typeId = block.ReadS16();
    int16_t version = block.ReadS16();
    // Tested after both 16-bit reads, so that all four bytes of a null reference are consumed.
    if (typeId < 0) return false;
    cFile& file = block.GetFile();
    cReference ref;
    ref.bStripped = file.IsAlternate();
    block.ReadGUID(ref.guid);
    // Records of version 0 carry no load size; it stays 0, which in a stripped file means that no
    // object is wanted.
    if (version > 0) ref.nLoadSize = block.ReadU32();
    if (!ref.bStripped) block.ReadName(ref.name);
    ref.bContents = block.ReadBool();
    ref.pType = cType::Get(typeId);
    if (!ref.pType) {
        // An unknown class cannot be made; in a stripped file its contents may follow.
        if (ref.bContents && ref.bStripped) SkipContents(file);
        LogUnable("create", ref);
        return false;
    }
    Set(Resolve(ref, pool, file));
    return m_nValue != 0;
}

bool cHandle::KeepIfA(const cType* type) {
    const cObject* object = Get();
    // An empty handle, or no wanted type, counts as a match; false means that the handle was
    // cleared.
    if (!object || !type || object->IsA(type)) return true;
    cLogWarning("Unable to use %s [%s] where a %s is wanted", DisplayName(object->GetType()),
                object->GetName(), DisplayName(type));
    Clear();
    return false;
}

bool cHandle::Transfer(cBitStreamWriter& stream) const { return cObjectId(Get()).Transfer(stream); }

void cHandle::ReadBits(cBitStreamReader& stream) {
    cObjectId id;
    id.ReadBits(stream);
    cObject* object = cManager::Find(id.GetValue());
    // An object that is not networked is treated like an unknown id, and the handle becomes null.
    Set(object && object->IsNetworked() ? object : nullptr);
}
