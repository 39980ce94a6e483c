#pragma once
// The objects of one class in a factory: a ring of cObjects in the order they were added, found by
// GUID and named by handle once added. A group writes and reads its list as object references
// (cHandle::Write, cHandle::Read); objects whose own file cannot be loaded come back as
// placeholders so that what refers to them still loads.
//
// Type "cGroup", "Group", id 4, no creator. Each object class that factories hold has its group
// class, made with cGROUP_CLASS (see "ccore/cgroupt.h").

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/cobject.h"

class cGroup : public cBase {
public:
    static constexpr uint32_t VERSION = 2;

    // The record of cGroup.
    static cType* Type();

    // Keep set: the group keeps every object it holds, referenced or not.
    cGroup(cBase* owner, bool keep);
    // Destroys every object (DeleteAll).
    ~cGroup() override;
    // The cBase part and the keep byte; each group keeps its own ring.
    cGroup& operator=(const cGroup& other);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    // A version-2 block: the cBase part, then bool 1 and the reference of each object in ring
    // order, then bool 0. With SetWritesContents, the record of each object whose class keeps no
    // own files follows its reference (the inline form the reader accepts).
    void Write(cFile& file) const override;
    // For content writers: objects of classes without own files then live in the factory's file
    // instead of coming back as placeholders. Off at construction.
    void SetWritesContents(bool on) { m_bWritesContents = on ? 1 : 0; }
#endif
    // Reads version 2 only: each reference into a null handle; resolved objects get the kept flag.
    // Objects already in the group stay. The warning names "cGroup".
    bool Read(cFile& file, cMemPool* pool) override;
    // The visitor for the group, then each object: an object already marked with the mark's bits
    // gets only the visitor, others their own ForEach. With options bit 1, a purgeable group
    // without its keep byte visits none of its objects.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    // The class of the objects held.
    virtual cType* GetObjectType() const = 0;
    // That class's directory and extension.
    virtual const char* GetDirectory() const = 0;
    virtual const char* GetExtension() const = 0;
    // Objects are kept only while referenced.
    virtual bool IsPurgeable() const = 0;

    bool GetKeep() const { return m_bKeep != 0; }
    // The first object in ring order, or null; the next after object, null after the last.
    cObject* GetFirst() const { return m_pFirst; }
    // Inline: walks over a group's objects keep their loop state in registers.
    cObject* GetNext(const cObject* object) const {
        if (!object || !object->m_pGroupNext || object->m_pGroupNext == m_pFirst) return nullptr;
        return object->m_pGroupNext;
    }
    // The first object in ring order with the GUID, or null.
    cObject* FindObject(const cGUID& guid) const;

    // Appends the object under the GUID (asserting "FindObject( guid ) == NULL" and "pObj != NULL"),
    // becomes its owner, sets platform-specific (0x0002) and kept (0x0004, with keep or the keep
    // byte) and registers it; false, with the object unlinked again, when the handle table is full.
    bool AddObject(cObject* object, const cGUID& guid, bool platformSpecific, bool keep);
    // A new object of the type made in the pool with the group as owner and added; null when it
    // cannot be made or added (an object that was made is destroyed).
    cObject* CreateObject(const cType* type, const cGUID& guid, cMemPool* pool, bool platformSpecific,
                          bool keep);
    // A new object of the source's class, added with its platform-specific and kept flags, then
    // copied from it; null when it cannot be made or added.
    cObject* CloneObject(const cObject* source, const cGUID& guid, cMemPool* pool);
    // Unlinks the object from the ring (nothing when it is not linked).
    void RemoveObject(cObject* object);
    // Destroys every object in ring order.
    void DeleteAll();
    // Every object's flags lose (mask AND 0xFE00).
    void ClearMarks(uint32_t mask);
    // Destroys the objects that carry no mark after the mark is taken off (purgeable groups without
    // the keep byte only); report only keeps them and reports "Deleting unreferenced
    // [%s:%s:%8X:%8X] Please report immediately!" for each. True.
    bool DeleteUnreferenced(uint32_t mark, bool reportOnly);

#if !defined(KG_FINAL)
    // For tools: a version-1 block of bool 1 and the reference of each localized or external object
    // whose mark bits equal the mark, then bool 0.
    void WriteLocalizedRefs(cFile& file, uint32_t mark) const;
#endif
    // Reads such a block; each resolved object gets the localized flag 0x0080. True.
    static bool ReadLocalizedRefs(cFile& file, cMemPool* pool);

protected:
    uint8_t m_bKeep;
#if !defined(KG_FINAL)
    uint8_t m_bWritesContents = 0;
#endif
    cObject* m_pFirst = nullptr;
};
