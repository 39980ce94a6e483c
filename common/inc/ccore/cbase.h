#pragma once
// The root of every engine and game object: its type, cloning, owner, reading and writing, name,
// set-up, teardown, visiting and copying. Objects of every derived class are freed by the class's
// own delete, which hands the memory back to the memory pool that holds the object (the C heap for
// objects made with a plain new).
//
// In the Final configuration objects are only read: Write and the name copy are absent.

#include <cstddef>
#include <cstdint>
#include <new>

class cType;
class cMemPool;
class cFile;
class cBase;
class cObject;

// Called for a visited object with its parent and the visit's user value; its result is the visit's.
using cVisitFunc = bool (*)(cBase* parent, cBase* object, uintptr_t userValue);

class cBase {
public:
    // The record of cBase: "cBase", "Base", id 1, no parent, no creator.
    static cType* Type();

    explicit cBase(cBase* owner = nullptr) : m_pOwner(owner) {}
    cBase(const cBase&) = delete;
    // The base part of a copy copies nothing: the owner stays.
    cBase& operator=(const cBase&) { return *this; }

    // The record of the object's class.
    virtual cType* GetType() const;
    // A new object of the same class in the pool with the owner, copied from this one; null when the
    // class cannot be made by id.
    virtual cBase* Clone(cMemPool* pool, cBase* owner) const;
    // Marks the object that keeps the file this one is saved in; without an owner, this object.
    virtual cBase* SetDirty();
    // Asks the owner; false without one.
    virtual bool IsEditable() const;
#if !defined(KG_FINAL)
    // Writes nothing.
    virtual void Write(cFile& file) const;
#endif
    // Reads nothing; true.
    virtual bool Read(cFile& file, cMemPool* pool);
    // Set-up after creation or loading; nothing here. Overrides run the base first when callBase is
    // set and pass the pool on unchanged to what they own.
    virtual void Initialize(cMemPool* pool, bool callBase);
#if !defined(KG_FINAL)
    // The object's name into out (size characters, always terminated); empty here.
    virtual void GetName(char* out, int size) const;
#endif
    // 0; no class answers otherwise.
    virtual uint32_t Query8() const;
    virtual ~cBase();
    // Nothing here; overrides drop references into a pool that is being reset.
    virtual void OnPoolReset(cMemPool* pool, uint32_t mask);
    // Calls the visitor with (parent, this object, user value) when one is given and returns its
    // result; false without one. Containers visit what they hold.
    virtual bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                         uint32_t options);
    // Copies the source into this object; a source of another class copies nothing.
    virtual void CopyFrom(const cBase* source) = 0;

    // True when the object's class is type or derives from it.
    bool IsA(const cType* type) const;
    // True when the object's class is exactly type.
    bool IsType(const cType* type) const { return type && GetType() == type; }

    // The object that contains this one; null for a root.
    cBase* GetOwner() const { return m_pOwner; }
    void SetOwner(cBase* owner) { m_pOwner = owner; }
    // True when the object is on this object's owner chain.
    bool HasAncestor(const cBase* object) const;

    // The object itself when it is a cObject, else the nearest owner that is one; null when none.
    static cObject* GetOwnerObject(const cBase* object);
    // "<none>" for null; else the non-empty names along the owner chain from the nearest cObject
    // down to the object, joined by ":", into out (size characters, always terminated).
    static void GetOwnerPathName(const cBase* object, char* out, int size);

    // 16-byte aligned C-heap memory; null when there is none.
    static void* operator new(size_t size) noexcept;
    static void* operator new(size_t size, std::align_val_t align) noexcept;
    // Construction in memory a creator took from a pool.
    static void* operator new(size_t, void* where) noexcept { return where; }
    // Back to the pool that holds p, else to the C heap; null does nothing.
    static void operator delete(void* p) noexcept;
    static void operator delete(void* p, std::align_val_t) noexcept;
    static void operator delete(void*, void*) noexcept {}

private:
    cBase* m_pOwner;
};
