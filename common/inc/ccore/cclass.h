#pragma once
// One line registers a class. In the class's .cpp, after its includes:
//
//     cCLASS(gcFoo, "Foo", 321,                            // class, display name, type id
//            cRecord<gcFoo, gcBar, gcFoo::VERSION, 1,      // the record (see ccore/crecord.h)
//                    cField<&gcFoo::m_nCount>,
//                    cField<&gcFoo::m_target, 2>>);
//
// defines, from that line:
//   gcFoo::Record    the record (the header declares a private `struct Record;`)
//   gcFoo::Type()    registered as "gcFoo", "Foo", id 321, parent the record's base class; made by
//                    id unless the class is abstract or declares TypeWithoutCreator (below);
//                    directory, extension and flags from the class's TYPE_DIRECTORY,
//                    TYPE_EXTENSION and TYPE_FLAGS when it declares them (otherwise null, null, 0:
//                    inherited from the parent); the creator aligns to TYPE_ALIGN when the class
//                    declares it
//   GetType()        Type()
//   Write            the record's Write (not in Final), Read the record's Read, CopyFrom its CopyFrom
//   the start-up routine of the class, which its subsystem's start-up sub-list names with
//                    cSTARTUP_CLASS(gcFoo) (ccore/cstartup.h) without including the class's header
//
// The header declares, as always: static cType* Type(); GetType, Write (inside #if
// !defined(KG_FINAL)), Read and CopyFrom as overrides; and `private: struct Record;`.
//
// Variants, each also one line in the .cpp:
//   cCLASS_NOCOPY(...)         as cCLASS, without CopyFrom (the class leaves it to its subclasses
//                              or writes its own)
//   cCLASS_TYPE(C, "Display", id, Parent)
//                              Type, GetType and the start-up routine only: the record has quirks
//                              and is written by hand beside it
//   cCLASS_FOREACH(C)          ForEach from the record, for a record whose fields own or name objects
//   cCLASS_STARTUP(C)          the start-up routine only, e.g. for a group class (ccore/cgroupt.h),
//                              in the .cpp of the class it holds

#include <cstdint>
#include <type_traits>

#include "ccore/cnewobject.h"
#include "ccore/ctype.h"

class cFile;

// True unless the class is abstract or declares `using TypeWithoutCreator = Class;` (a base that
// only its subclasses' ids make; the alias, inherited, names another class in them).
template <class Class>
constexpr bool IsCreatable() {
    if constexpr (std::is_abstract_v<Class>) {
        return false;
    } else if constexpr (requires { typename Class::TypeWithoutCreator; }) {
        return !std::is_same_v<typename Class::TypeWithoutCreator, Class>;
    } else {
        return true;
    }
}

// The type record of Class under Parent, registered now; what the class declares decides the rest.
template <class Class, class Parent>
cType* cRegisterClass(const char* typeName, const char* displayName, int typeId) {
    cType::NewFunc creator = nullptr;
    if constexpr (IsCreatable<Class>()) {
        if constexpr (requires { Class::TYPE_ALIGN; })
            creator = &cNewObject<Class, Class::TYPE_ALIGN>;
        else
            creator = &cNewObject<Class>;
    }
    const char* directory = nullptr;
    if constexpr (requires { Class::TYPE_DIRECTORY; }) directory = Class::TYPE_DIRECTORY;
    const char* extension = nullptr;
    if constexpr (requires { Class::TYPE_EXTENSION; }) extension = Class::TYPE_EXTENSION;
    uint32_t flags = 0;
    if constexpr (requires { Class::TYPE_FLAGS; }) flags = Class::TYPE_FLAGS;
    return cType::Register(typeName, displayName, typeId, Parent::Type(), creator, directory, extension,
                           flags);
}

// Each macro ends in a declaration that the caller's semicolon completes.
#define cCLASS_END_ static_assert(true, "")

#define cCLASS_STARTUP(Class)                       \
    void cStartupClass_##Class() { Class::Type(); } \
    cCLASS_END_

#define cCLASS_TYPE(Class, DisplayName, TypeId, Parent)                                     \
    cType* Class::Type() {                                                                  \
        static cType* s_pType = cRegisterClass<Class, Parent>(#Class, DisplayName, TypeId); \
        return s_pType;                                                                     \
    }                                                                                       \
    cType* Class::GetType() const { return Type(); }                                        \
    cCLASS_STARTUP(Class)

#if defined(KG_FINAL)
#define cCLASS_WRITE_(Class) cCLASS_END_
#else
#define cCLASS_WRITE_(Class)                                             \
    void Class::Write(cFile& file) const { Record::Write(*this, file); } \
    cCLASS_END_
#endif

#define cCLASS_NOCOPY(Class, DisplayName, TypeId, ...)                                        \
    struct Class::Record : __VA_ARGS__ {};                                                    \
    cCLASS_WRITE_(Class);                                                                     \
    bool Class::Read(cFile& file, cMemPool* pool) { return Record::Read(*this, file, pool); } \
    cCLASS_TYPE(Class, DisplayName, TypeId, Class::Record::BaseClass)

#define cCLASS(Class, DisplayName, TypeId, ...)                                    \
    cCLASS_NOCOPY(Class, DisplayName, TypeId, __VA_ARGS__);                        \
    void Class::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); } \
    cCLASS_END_

#define cCLASS_FOREACH(Class)                                                                  \
    bool Class::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue, \
                        uint32_t options) {                                                    \
        return Record::ForEach(*this, mark, parent, visitor, userValue, options);              \
    }                                                                                          \
    cCLASS_END_
