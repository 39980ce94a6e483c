#pragma once
// Handles: how objects name the cObjects they do not own. A handle is one 32-bit value: bits 0-15
// the object's slot in the instance table (cManager), bits 16-31 a check value drawn when the object
// registered (odd, so never 0). A handle resolves only while its slot holds an object whose own
// handle is the whole value, so a handle to a destroyed object resolves to null even after its slot
// was given to another object. 0 is the null handle.
//
// Resolving needs the complete cObject: include "ccore/cobject.h" where Get is called.

#include <cstdint>
#include <type_traits>

#include "ccore/cassert.h"

class cObject;
class cType;
class cMemPool;
class cWriteBlock;
class cReadBlock;
class cBitStreamWriter;
class cBitStreamReader;

class cHandle {
public:
    // The null handle.
    constexpr cHandle() = default;
    constexpr explicit cHandle(uint32_t value) : m_nValue(value) {}

    // The object's own handle; null for no object.
    void Set(const cObject* object);
    void Clear() { m_nValue = 0; }
    uint32_t GetValue() const { return m_nValue; }
    bool IsNull() const { return m_nValue == 0; }
    bool operator==(const cHandle& other) const { return m_nValue == other.m_nValue; }
    bool operator!=(const cHandle& other) const { return m_nValue != other.m_nValue; }

    // The live object the handle names, or null (null handle, index outside the table, empty slot,
    // or a slot whose object has another handle). One table read and one compare, no lock.
    inline cObject* Get() const;
    inline cObject* operator->() const;
    // The object in the handle's slot without the check; null for the null handle. Only for callers
    // that know the object is alive.
    inline cObject* GetObject() const;
    // The slot index (bits 0-15); asserts "m_nValue != 0".
    int GetIndex() const {
        cASSERT(m_nValue != 0);
        return static_cast<int>(m_nValue & 0xFFFF);
    }

#if !defined(KG_FINAL)
    // Writes the reference record of the object the handle resolves to: u32 0xFFFFFFFF for none;
    // else i16 type id, i16 record version 1, the GUID, i32 load size, the name record and the
    // contents flag (set when the class keeps own files, or with inlineContents, when the caller
    // writes the object's record right behind it). Never writes the contents itself.
    void Write(cWriteBlock& block, bool inlineContents = false) const;
#endif
    // Reads a reference record into a null handle ("m_nValue == 0") and resolves it in the pool's
    // factory and its parents: found, created from contents or its own file, or made a placeholder.
    // Accepts inline contents and the stripped form. The handle stays null when nothing resolves
    // (an unregistered class included: "Unable to create ???: ..."); true when it names an object.
    bool Read(cReadBlock& block, cMemPool* pool);

    // Writes the network id of the object the handle resolves to (0 when none), 32 bits.
    bool Transfer(cBitStreamWriter& stream) const;
    // Reads a 32-bit network id; the handle names the object with that id when it is networked,
    // else it is null.
    void ReadBits(cBitStreamReader& stream);

    // Files and packets name objects of any class: a handle that was read clears itself, with a
    // warning, when the object it names is not of the class the handle holds (a handle of cObject
    // whose class a lower library knows only by its type id calls it itself). True when kept; a
    // null type keeps every object.
    bool KeepIfA(const cType* type);

private:
    uint32_t m_nValue = 0;
};

// The class a typed handle of T keeps when it reads a reference: T's record. A library that names
// a higher library's class without its header specialises this with a lookup by type id, so its
// handles of that class read without the class.
template <class T>
struct cHandleClass {
    static const cType* Get() { return T::Type(); }
};

// A handle to an object of class T (derived from cObject). A handle set from a T is trusted to stay
// one: no operation tests the class. A handle read from a file or a packet is tested once, as it is
// read: one that names an object of another class is left null.
template <class T>
class cHandleT : public cHandle {
public:
    // A record visit resolves it through cHandle, so T need only be declared there.
    static constexpr bool RESOLVES_AS_HANDLE = true;

    cHandleT() = default;
    cHandleT(const T* object) { Set(object); }
    cHandleT& operator=(const T* object) {
        Set(object);
        return *this;
    }

    // The live object, or null.
    T* Get() const { return static_cast<T*>(cHandle::Get()); }
    T* operator->() const { return Get(); }
    // The object in the slot without the check; null for the null handle.
    T* GetObject() const { return static_cast<T*>(cHandle::GetObject()); }

    bool operator==(const cHandleT& other) const { return GetValue() == other.GetValue(); }
    bool operator!=(const cHandleT& other) const { return GetValue() != other.GetValue(); }
    // Compares the live object with the pointer: a stale handle equals null.
    bool operator==(const T* object) const { return Get() == object; }
    bool operator!=(const T* object) const { return Get() != object; }

    // "<none>" when the handle resolves to nothing, "( Unnamed )" for an empty name, else the
    // object's own name characters (never a copy).
    const char* GetName() const;

    // cHandle's reads, then the class test by cHandleClass<T> (T::Type() unless specialised).
    bool Read(cReadBlock& block, cMemPool* pool) { return cHandle::Read(block, pool) && KeepClass(); }
    void ReadBits(cBitStreamReader& stream) {
        cHandle::ReadBits(stream);
        KeepClass();
    }

private:
    bool KeepClass() {
        if constexpr (std::is_same_v<T, cObject>)
            return true;
        else
            return KeepIfA(cHandleClass<T>::Get());
    }
};

// The first of n handles whose slot holds an object of the type (tested without the identity
// check), resolved with the check: null when it is stale; the search does not go on. Null when
// n is 0, the array is null or none matches.
template <class T>
T* FindFirstOfType(int n, const cHandleT<T>* handles, const cType* type);

// ---- template bodies; T is complete wherever they are used ----

template <class T>
const char* cHandleT<T>::GetName() const {
    const T* object = Get();
    if (!object) return "<none>";
    if (object->GetNameRecord().IsEmpty()) return "( Unnamed )";
    return object->GetNameRecord().GetString();
}

template <class T>
T* FindFirstOfType(int n, const cHandleT<T>* handles, const cType* type) {
    if (n <= 0 || !handles) return nullptr;
    for (int i = 0; i < n; ++i) {
        const T* object = handles[i].GetObject();
        if (object && object->IsA(type)) return handles[i].Get();
    }
    return nullptr;
}
