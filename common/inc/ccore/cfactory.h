#pragma once
// The cObject that owns the objects of one memory pool: one group per object class, found by class
// and GUID, created (read from a file or loaded from their own files), cloned into its pool, written
// and read as a whole by group slot, and cleaned of what nothing references by a mark-and-sweep.
// Factories nest: a factory whose UsesParentFactory is true continues its lookups in its parent
// factory, the nearest owner that is a factory.
//
// Type "cFactory", "Factory", id 5, no creator. Its record is a version-1 block holding the cObject
// part; the game's factories put WriteGroups and ReadGroups inside their own blocks.

#include <cstdint>

#include "ccore/cobject.h"

class cGroup;
class cReadBlock;
class cWriteBlock;

class cFactory : public cObject {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr uint32_t MARK_DEFAULT = 0x0800;
    static constexpr uint32_t OPTIONS_DEFAULT = 0x1;

    // The record of cFactory.
    static cType* Type();

    // Options 0x1, mark 0x0800.
    explicit cFactory(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The factory itself (cObject::ForEach), then each group's ForEach with the factory as parent.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The factory's pool takes the factory's name.
    void OnNameChanged() override;
    // The localized index, then the own file.
    bool Load() override;

    // False: lookups stay in this factory.
    virtual bool UsesParentFactory() const;
    // The array of group pointers (entries may be null) and its count; a group's position is its
    // slot in the factory's files.
    virtual cGroup** GetGroups(int& count) const = 0;
    // The child factories and their count; none here.
    virtual cFactory** GetChildFactories(int& count) const;
    // Mark-and-sweep over the factory's pool: clear marks, mark from the factory and its children,
    // sweep the children and then this factory's groups. Report only destroys nothing. True.
    virtual bool DeleteUnreferenced(bool reportOnly);

    uint32_t GetOptions() const { return m_nOptions; }
    void SetOptions(uint32_t options) { m_nOptions = options; }
    uint32_t GetMark() const { return m_nMark; }
    void SetMark(uint32_t mark) { m_nMark = mark; }

    // The nearest owner that is a factory, or null.
    cFactory* GetParentFactory() const;
    // The first group in array order whose object class is the type or one of its bases; else,
    // when UsesParentFactory, the parent's.
    cGroup* FindGroup(const cType* type) const;
    // The object of the class under the GUID in this factory's group, else (searching parents) in
    // the parent factories; null when none.
    cObject* FindObject(const cType* type, const cGUID& guid, bool searchParents) const;
    // A new object of the class under the GUID in its group, inside a block allocation of the load
    // size: read from the file when given in the stripped form or when the class keeps no own files
    // (without a file such an object stays unread, a placeholder), else loaded from its own file (a
    // failed load leaves it a placeholder). The object's load size becomes the allocation's count
    // and it is flagged networked. Null without a group or when the object cannot be made or
    // registered.
    cObject* CreateObject(const cType* type, const cGUID& guid, uint32_t loadSize, cFile* file, bool keep);
    // A new object of the class under the GUID in its group, reading nothing; the caller flags it a
    // placeholder. Null as CreateObject.
    cObject* CreatePlaceholder(const cType* type, const cGUID& guid, bool platformSpecific, uint32_t loadSize,
                               bool keep);
    // A copy of the source under the GUID in the group for its class; null without such a group.
    cObject* AddObject(const cObject* source, const cGUID& guid);
    // Appends to out each object of the class found in the parent factories and in this factory
    // (when it owns the group), each once; count is in and out.
    void CollectObjects(const cType* type, cObject** out, int& count) const;

#if !defined(KG_FINAL)
    // u32 the number of array entries; per entry bool present, then i32 the group class's type id
    // and the group's record.
    void WriteGroups(cWriteBlock& block) const;
#endif
    // Reads what WriteGroups wrote into the groups of the same slots (deleting every object first
    // unless the file is stripped). A saved group that does not fit its slot is skipped with "Read
    // failed for previously saved group.  Group has been skipped." and the next saved group is
    // tried against the same slot. True.
    bool ReadGroups(cReadBlock& block, cMemPool* pool);
    // Destroys every group with its objects and nulls the array entries.
    void DeleteGroups();

    // Clears (mask AND 0xFE00) on the factory, every group's objects and every child factory.
    void ClearMarks(uint32_t mask);
    // Marks what the factory and its children reach (visiting with options 1).
    void Mark(uint32_t mark);
    // Sweeps the children (deleting), then this factory's groups. True.
    bool Sweep(uint32_t mark, bool reportOnly);
    // Each group's DeleteUnreferenced in array order. True.
    bool SweepGroups(uint32_t mark, bool reportOnly);
    // Takes the mark (AND 0xFE00) off every object of the factory's groups and deletes those left
    // without any mark (purgeable groups without their keep byte only). True.
    bool ReleaseMark(uint32_t mark);

    // Reads the ".loc" index of the current text language, when there is one; its objects get the
    // localized flag. A missing file is no error. True.
    bool LoadLocalizedIndex();
    // Reads a ".loc" file of localized references into the pool; a missing file is no error. True.
    static bool ReadLocalizedFile(const char* path, cMemPool* pool);
#if !defined(KG_FINAL)
    // For tools: writes the ".loc" index of the purgeable groups' localized and external objects
    // that the factory (and the parents it uses) reach. False when the file cannot be created.
    bool SaveLocalizedIndex();
#endif

private:
    uint32_t m_nOptions = OPTIONS_DEFAULT;
    uint32_t m_nMark = MARK_DEFAULT;
};
