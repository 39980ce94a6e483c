#pragma once
// The class of every object with a lasting identity: a GUID that names it in files, a handle that
// names it while it lives, membership in one group of its factory and, for classes whose type has
// TF_OWNFILE, a file of its own under the data root:
//     <root>/<type directory>/[<platform>/][<language>/]<GUID as %08X%08X>.<type extension>
// The own file is the object-file container holding an outer block (version 1), the header block
// (version 2: u32 its offset, i32 revision, GUID, name record, i32 type id, i32 header value,
// i32 load size) and the object's own record.
//
// Type "cObject", "Object", id 3, no creator. Its record is a version-2 block: the cNamed part, then
// u16 (flags AND 0x0060).

#include <cstdint>

#include "ccore/cguid.h"
#include "ccore/chandle.h"
#include "ccore/cmanager.h"
#include "ccore/cnamed.h"

class cFixedString;
class cGroup;
struct cObjectFileHeader;

class cObject : public cNamed {
public:
    static constexpr uint32_t VERSION = 2;
    static constexpr uint32_t HEADER_VERSION = 2;

    static constexpr uint16_t OF_DIRTY = 0x0001;
    static constexpr uint16_t OF_PLATFORMSPECIFIC = 0x0002;
    static constexpr uint16_t OF_KEPT = 0x0004;
    static constexpr uint16_t OF_PLACEHOLDER = 0x0008;
    static constexpr uint16_t OF_NETWORKED = 0x0010;
    static constexpr uint16_t OF_LOCKED = 0x0020;
    static constexpr uint16_t OF_STORED = 0x0040;
    static constexpr uint16_t OF_LOCALIZED = 0x0080;
    static constexpr uint16_t OF_EXTERNAL = 0x0100;
    static constexpr uint16_t OF_MARKS = 0xFE00;
    // The flags that files store and assignment carries.
    static constexpr uint16_t OF_FILEFLAGS = OF_LOCKED | OF_STORED;

    // The record of cObject.
    static cType* Type();
    // The object when it is a cObject, else null.
    static cObject* Cast(cBase* object);
    static const cObject* Cast(const cBase* object);

    // The owner; null GUID, no flags, revision and load size 0, null handle, no links.
    explicit cObject(cBase* owner = nullptr);
    // A registered object leaves its group (when its owner is one) and the handle table first.
    ~cObject() override;
    // The cNamed part, then the source's flag 0x0040 is added; GUID, handle and links stay.
    cObject& operator=(const cObject& other);

    cType* GetType() const override;
    // A new object of this class in the pool's factory, in the group for the class, under a new
    // random GUID, copied from this one (asserts "pFactory != NULL"). The owner is not used: the
    // group owns the clone.
    cBase* Clone(cMemPool* pool, cBase* owner) const override;
    // Classes without own files mark their owner; others assert "IsEditable( )", set the dirty flag
    // and return this object.
    cBase* SetDirty() override;
    // False when locked or a placeholder; classes without own files ask the owner; else true unless
    // the own file exists and is read-only.
    bool IsEditable() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Versions 1 and 2; version 2 replaces the 0x0060 flags; a stripped-form file leaves the object
    // dirty. The warning names "cObject".
    bool Read(cFile& file, cMemPool* pool) override;
    // The visitor, then, for a registered object, the flags get (mark AND 0xFE00).
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

#if !defined(KG_FINAL)
    // Writes the own file with a new revision and clears the dirty flag; a placeholder saves
    // nothing and succeeds. False when the file cannot be created (the object stays dirty).
    virtual bool Save();
#endif
    // Reads the own file into the object (in the pool that holds it); false when it does not open
    // or the record does not read. Sets the revision from the header and the networked flag.
    virtual bool Load();
    // Name of extra data file index into out; nothing here.
    virtual void GetDataFileName(int index, cFixedString& out) const;
    // Number of extra data files; 0 here.
    virtual int GetDataFileCount() const;
    // The value the class keeps in its file header; 0 here.
    virtual int32_t GetHeaderValue() const;

    const cGUID& GetGUID() const { return m_guid; }
    void SetGUID(const cGUID& guid) { m_guid = guid; }
    cHandle GetHandle() const { return m_handle; }
    uint16_t GetRevision() const { return m_nRevision; }
    uint32_t GetLoadSize() const { return m_nLoadSize; }
    void SetLoadSize(uint32_t size) { m_nLoadSize = size; }

    uint16_t GetFlags() const { return m_nFlags; }
    void AddFlags(uint16_t mask) { m_nFlags = static_cast<uint16_t>(m_nFlags | mask); }
    void RemoveFlags(uint16_t mask) { m_nFlags = static_cast<uint16_t>(m_nFlags & ~mask); }
    bool IsDirty() const { return (m_nFlags & OF_DIRTY) != 0; }
    bool IsPlatformSpecific() const { return (m_nFlags & OF_PLATFORMSPECIFIC) != 0; }
    bool IsKept() const { return (m_nFlags & OF_KEPT) != 0; }
    bool IsPlaceholder() const { return (m_nFlags & OF_PLACEHOLDER) != 0; }
    bool IsNetworked() const { return (m_nFlags & OF_NETWORKED) != 0; }
    bool IsLocked() const { return (m_nFlags & OF_LOCKED) != 0; }
    bool IsLocalized() const { return (m_nFlags & OF_LOCALIZED) != 0; }
    bool IsExternal() const { return (m_nFlags & OF_EXTERNAL) != 0; }
    // True when the object carries one of the mark bits of mask (mask AND 0xFE00).
    bool HasFlags(uint32_t mask) const { return (m_nFlags & mask & OF_MARKS) != 0; }
    // The class keeps own files (its type's TF_OWNFILE).
    bool HasOwnFile() const;

    // The own file's path (with the object's platform-specific and localized flags).
    void GetFilePath(cFixedString& out) const;
    // "<root>/<dir>/", "<platform>/" with platform, "<language code>/" with language, then
    // "<GUID>.<ext>".
    static void BuildFilePath(cFixedString& out, const cType* type, const cGUID& guid, bool platform,
                              bool language);
    // The localized index path: "<root>/<dir>/<language code>/<GUID>.loc".
    static void BuildLocalizedPath(cFixedString& out, const cType* type, const cGUID& guid);

#if !defined(KG_FINAL)
    // Writes the header block with a new revision (stored in the object); returns the offset of
    // its first word.
    uint32_t WriteFileHeader(cFile& file);
#endif
    // Reads a header block of version 1 or 2 into the record; false when it does not read or is no
    // header: its first word not its own offset, a revision beyond 16 bits or an unregistered type.
    static bool ReadFileHeader(cFile& file, cObjectFileHeader& header);
    // Opens the file, reads only its header and closes it without the end check; false when the
    // file does not open or the header does not read.
    static bool PeekFileHeader(const char* path, cObjectFileHeader& header);

    // A naming callback for loaders: the name becomes the GUID text; the two values are ignored.
    // Always true.
    static bool SetNameFromGUID(const cGUID& guid, const cType* type, uint32_t unused1, uint32_t unused2,
                                cName& name);

private:
    friend class cGroup;
    friend class cHandle;
    friend class cManager;

    cGUID m_guid;
    uint16_t m_nFlags = 0;
    uint16_t m_nRevision = 0;
    uint32_t m_nLoadSize = 0;
    cHandle m_handle;
    cObject* m_pGroupNext = nullptr;
    cObject* m_pGroupPrev = nullptr;
    cObject* m_pBinNext = nullptr;
    cObject* m_pBinPrev = nullptr;
};

inline cObject* cHandle::Get() const {
    cObject* object = cManager::GetSlot(m_nValue & 0xFFFF);
    return (m_nValue != 0 && object && object->m_handle.m_nValue == m_nValue) ? object : nullptr;
}

inline cObject* cHandle::operator->() const { return Get(); }

inline cObject* cHandle::GetObject() const {
    return m_nValue ? cManager::GetSlot(m_nValue & 0xFFFF) : nullptr;
}
