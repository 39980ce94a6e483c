#pragma once
// The type record: one per class in a process-wide table indexed by the class's type id. Object
// files store the id to say which class follows; the record creates objects of the class and
// says where their own files live.
//
// Every class has a static accessor Type() that registers its record on first call and caches it;
// a parent's accessor runs first, so parents register before children. Ids never change: files
// store them. The table survives static-initialisation order: it is constant-initialised (no
// constructor runs over it at start-up) and never destroyed, so a registration made from any
// static initialiser, and a lookup made from any static destructor, finds it intact.

#include <cstdint>

class cBase;
class cMemPool;

class cType {
public:
    // Makes a new object in the pool with the owner; null when it cannot.
    using NewFunc = cBase* (*)(cMemPool* pool, cBase* owner);

    static constexpr int MAX_TYPES = 750;
    // Objects of the class keep a file of their own.
    static constexpr uint32_t TF_OWNFILE = 0x1;

    // An empty slot: id 0, every field null.
    constexpr cType() = default;
    constexpr virtual ~cType() {}
    cType(const cType&) = delete;
    cType& operator=(const cType&) = delete;

    // Registers the class once under its id and returns the id's record. Directory, extension and
    // flags left empty (null, null, 0) come from the parent. Ids outside 1..749 are refused (null,
    // "TypeId [%i:%s] is out of range"); an id held by another class keeps that class and asserts
    // "TypeId [%i:%s] already in use by [%s]!". The texts are kept, not copied. In the Final
    // configuration the class and display names are not kept.
    static cType* Register(const char* typeName, const char* displayName, int typeId, cType* parent,
                           NewFunc newFunc, const char* directory, const char* extension, uint32_t flags);
    // Start-up: sets up the table's empty slots unless a registration already did; every record
    // registered before is kept. Later calls do nothing.
    static void InitTable();
    // The record of a registered id; null (with an assertion) for an id outside 1..749 or an empty
    // slot ("Type %i not initialized"). Ids read from files are safe to pass: the table is never
    // indexed outside its bounds.
    static cType* Get(int typeId);
    // The record of a registered id; null, without an assertion, for any other id (ids from
    // streams that may name nothing).
    static cType* Find(int typeId);

    // A new object from the creator; null (asserting "m_pNewFunc != NULL") without one.
    cBase* New(cMemPool* pool, cBase* owner) const;

    int GetTypeId() const { return m_nTypeId; }
    // The class name, for example "cObject"; null in the Final configuration.
    const char* GetTypeName() const { return m_sTypeName; }
    // The display name, for example "Object"; may be null.
    const char* GetDisplayName() const { return m_sDisplayName; }
    // Folder of the class's own files under the data root; may be null.
    const char* GetDirectory() const { return m_sDirectory; }
    // Extension of the class's own files; may be null.
    const char* GetExtension() const { return m_sExtension; }
    uint32_t GetFlags() const { return m_nFlags; }
    // The base class's record; null for a root.
    cType* GetParent() const { return m_pParent; }
    // The first of the direct subclasses; null when there is none.
    cType* GetFirstChild() const { return m_pFirstChild; }
    // The ring of the parent's children: a single child is its own neighbour.
    cType* GetPrevSibling() const { return m_pPrevSibling; }
    cType* GetNextSibling() const { return m_pNextSibling; }
    // Objects of the class keep a file of their own (flag TF_OWNFILE).
    bool HasOwnFile() const { return (m_nFlags & TF_OWNFILE) != 0; }
    // A creator is set.
    bool CanCreate() const { return m_pNewFunc != nullptr; }

    // True when other is this record or one on its parent chain; false for null.
    bool IsDerivedFrom(const cType* other) const {
        if (!other) return false;
        for (const cType* t = this; t; t = t->m_pParent)
            if (t == other) return true;
        return false;
    }

    // The text behind its leading lower-case letters: "eLight" gives "Light"; null stays null.
    static const char* SkipPrefix(const char* text);

private:
    // Fills the record from the arguments and links it at the end of its parent's child ring.
    void Init(const char* typeName, const char* displayName, int typeId, cType* parent, NewFunc newFunc,
              const char* directory, const char* extension, uint32_t flags);
    // Zeroes the record, keeping its virtual table.
    void Clear();
    void LinkToParent();

    uint32_t m_nFlags = 0;
    int32_t m_nTypeId = 0;
    const char* m_sTypeName = nullptr;
    const char* m_sDisplayName = nullptr;
    NewFunc m_pNewFunc = nullptr;
    const char* m_sDirectory = nullptr;
    const char* m_sExtension = nullptr;
    cType* m_pParent = nullptr;
    cType* m_pFirstChild = nullptr;
    cType* m_pPrevSibling = nullptr;
    cType* m_pNextSibling = nullptr;
};
