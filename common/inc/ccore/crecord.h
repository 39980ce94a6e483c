#pragma once
// The record kit. A class whose record is a plain list of fields declares the list once, with the
// versions of its block, and gets from it:
//
//   Write    a block of the record's version: the base class's part, then, in list order, the
//            fields that the version holds (each through the block's << operator);
//   Read     the versioned reading idiom: a stored version outside oldest..version, or a failed
//            base part, reports "Read failed for object of type: [%s]. FileVersion: [%i/%i]" (the
//            class name, the stored version and the oldest version read) and skips the block;
//            otherwise each step whose versions hold the stored version is read, in list order
//            (each field through >>), and fields an older block lacks keep their values; a field
//            that failed the block (a corrupt count) gets the same report and fails the read;
//   CopyFrom the base part (the base's CopyFrom; its assignment while that is still cBase's pure
//            one), then each field (deep: owned objects are cloned), from a source of the class or
//            one derived from it; any other source copies nothing;
//   ForEach  the base class's visit, then the objects that the fields own or name.
//
// The steps of a list:
//   cField<&C::m_x>            a field in every version; cField<&C::m_x, 2> from version 2;
//                              cField<&C::m_x, 1, 2> in versions 1 and 2 only (read, never written)
//   cValueBlock<&C::m_p>       an owned object (an owning pointer such as a script value) held in
//                              a version-1 block of its own; versions as for cField. A block of
//                              another version is skipped and empties the pointer, as an owned
//                              object of an unknown class does; the rest of the record reads
//   cDropped<T, 1, 2>          a value of type T that versions 1 and 2 hold and nothing keeps:
//                              read and thrown away
//   cOnRead<&C::Fn>            after the steps before it have been read, Fn() or Fn(cReadBlock&);
//                              cOnRead<&C::Fn, 1, 2> only for those versions. For fix-ups and for
//                              fields whose meaning changed between versions
//   cOnWrite<&C::Fn>           after the steps before it have been written, Fn(cWriteBlock&) const
//                              or Fn(cFile&) const; for data that no field holds (a nested
//                              platform block). Not in Final
//   cOnReadFailed<&Fn>         reports a failed read in place of the kit: Fn(block, the class's
//                              type, the oldest version), which must also skip the block
//   cSkipRest<1, 2>            in versions 1 and 2, after the steps before it have been read, goes to
//                              the block's stored end: bytes that no field of those versions reads
//   cFixedSlots<&C::m_a, N>    after the steps before it have been read, sizes the counted array
//                              m_a to exactly N slots (extra items deleted, missing slots null)
//   cOnCopy<&C::Fn>            after the steps before it have been copied, Fn(const C& source):
//                              fix-ups of what a copy names (a reference to the source's container)
//
// A visit order other than the list's: cVisitOrder<C::Record, steps...> gives a ForEach that runs
// the base class's visit, then the steps' visits in its own order.
//
// A class declares a private `struct Record;` and defines it in its .cpp, where the record's
// fields are accessible, e.g.
//
//     struct gcFoo::Record : cRecord<gcFoo, gcBar, 3, 1,   // writes 3, reads 1 to 3
//                                    cField<&gcFoo::m_nCount>,
//                                    cField<&gcFoo::m_fOld, 1, 2>,
//                                    cField<&gcFoo::m_target, 2>,
//                                    cOnRead<&gcFoo::FixUp>> {};
//
//     void gcFoo::Write(cFile& file) const { Record::Write(*this, file); }      // not in Final
//     bool gcFoo::Read(cFile& file, cMemPool* pool) { return Record::Read(*this, file, pool); }
//     void gcFoo::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }
//
// A record whose fields own or name objects needs the class to override ForEach with
// Record::ForEach (or a class template it derives from to do so and declare
// `static constexpr bool FOREACH_FROM_RECORD = true`); a record that cannot say its layout this way
// is written by hand. The kit keeps no state: everything is resolved at compile time.
// ccore/cclass.h makes the record, the three forms and the class's type record from one line.

#include <cstdint>
#include <type_traits>

#include "ccore/cbase.h"
#include "ccore/cdynamiccast.h"
#include "ccore/creadblock.h"
#include "ccore/crecordmember.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"

class cFile;
class cMemPool;
class cType;

// Reports "Read failed for object of type: [%s]. FileVersion: [%i/%i]" with the type's class name,
// the stored version and oldest, then skips the block.
void cRecordReadFailed(cReadBlock& block, const cType* type, uint32_t oldest);

// What every step answers; a step hides the members it has.
struct cRecordStep {
    static constexpr uint32_t LATEST = 0xFFFFFFFF;
    static constexpr uint32_t FIRST = 0;
    static constexpr uint32_t LAST = LATEST;
    static constexpr bool WRITES = false;
    static constexpr bool DROPPED = false;
    static constexpr bool REPORTS = false;
    static constexpr bool VISITS = false;

#if !defined(KG_FINAL)
    template <class C>
    static void Write(const C&, cWriteBlock&) {}
#endif
    template <class C>
    static void Read(C&, cReadBlock&, cMemPool*) {}
    template <class C>
    static void Copy(C&, const C&) {}
    template <class C>
    static void Visit(C&, const cRecordVisit&) {}
    // True when the step reported the failed read (and skipped the block).
    static bool ReportFailure(cReadBlock&, const cType*, uint32_t) { return false; }
};

// The type of a data member from its member pointer.
template <class>
struct cRecordMemberOf;
template <class C, class T>
struct cRecordMemberOf<T C::*> {
    using Type = T;
};

// A field: the data member written and read in versions First to Last, copied and visited by its
// kind (crecordmember.h). An owned pointer is an owned-object record, made with the record's
// object as its owner in the pool that Read is given.
template <auto Member, uint32_t First = 0, uint32_t Last = cRecordStep::LATEST>
struct cField : cRecordStep {
    static_assert(std::is_member_object_pointer_v<decltype(Member)>, "a field is a data member");
    static_assert(First <= Last, "a field's first version comes before its last");
    using Type = typename cRecordMemberOf<decltype(Member)>::Type;
    using Kind = cRecordMember<Type>;

    static constexpr uint32_t FIRST = First;
    static constexpr uint32_t LAST = Last;
    static constexpr bool WRITES = true;
    static constexpr bool VISITS = Kind::Visits();

#if !defined(KG_FINAL)
    template <class C>
    static void Write(const C& object, cWriteBlock& block) {
        if constexpr (Kind::KIND == cRecordKind::OWNED) {
            block.WriteObjectRef(object.*Member);
        } else {
            block << object.*Member;
        }
    }
#endif
    template <class C>
    static void Read(C& object, cReadBlock& block, cMemPool* pool) {
        // An owned object is made with the record's object as its owner, which >> cannot know.
        if constexpr (Kind::KIND == cRecordKind::OWNED) {
            block.ReadObject(pool, &object, object.*Member);
        } else {
            block >> object.*Member;
        }
    }
    template <class C>
    static void Copy(C& to, const C& from) {
        Kind::Copy(to.*Member, from.*Member, to);
    }
    template <class C>
    static void Visit(C& object, const cRecordVisit& visit) {
        Kind::Visit(object.*Member, visit);
    }
};

// An owning pointer's object inside a block of BLOCK_VERSION of its own; copied and visited as
// the plain field.
template <auto Member, uint32_t First = 0, uint32_t Last = cRecordStep::LATEST>
struct cValueBlock : cField<Member, First, Last> {
    static_assert(cField<Member, First, Last>::Kind::KIND == cRecordKind::POINTER,
                  "a value block holds an owning pointer");
    static constexpr uint32_t BLOCK_VERSION = 1;

#if !defined(KG_FINAL)
    template <class C>
    static void Write(const C& object, cWriteBlock& block) {
        cWriteBlock inner(block.GetFile(), BLOCK_VERSION);
        inner << object.*Member;
        inner.End();
    }
#endif
    template <class C>
    static void Read(C& object, cReadBlock& block, cMemPool*) {
        cReadBlock inner(block.GetFile(), BLOCK_VERSION, false);
        if (inner.GetVersion() == BLOCK_VERSION)
            inner >> object.*Member;
        else
            (object.*Member).Clear();
        inner.End();
    }
};

// A value of type T that versions First to Last hold and no member keeps: read and thrown away.
template <class T, uint32_t First, uint32_t Last>
struct cDropped : cRecordStep {
    static_assert(First <= Last, "a dropped value's first version comes before its last");
    static constexpr uint32_t FIRST = First;
    static constexpr uint32_t LAST = Last;
    static constexpr bool DROPPED = true;

    template <class C>
    static void Read(C&, cReadBlock& block, cMemPool*) {
        T value{};
        block >> value;
    }
};

// A member function run at its place in the list when a block of versions First to Last is read:
// Hook() or Hook(cReadBlock&).
template <auto Hook, uint32_t First = 0, uint32_t Last = cRecordStep::LATEST>
struct cOnRead : cRecordStep {
    static_assert(std::is_member_function_pointer_v<decltype(Hook)>, "a read hook is a member function");
    static constexpr uint32_t FIRST = First;
    static constexpr uint32_t LAST = Last;

    template <class C>
    static void Read(C& object, cReadBlock& block, cMemPool*) {
        if constexpr (std::is_invocable_v<decltype(Hook), C&, cReadBlock&>) {
            (object.*Hook)(block);
        } else {
            (object.*Hook)();
        }
    }
};

#if !defined(KG_FINAL)
// A const member function run at its place in the list when a block is written: Hook(cWriteBlock&)
// or Hook(cFile&).
template <auto Hook>
struct cOnWrite : cRecordStep {
    static_assert(std::is_member_function_pointer_v<decltype(Hook)>, "a write hook is a member function");
    static constexpr bool WRITES = true;

    template <class C>
    static void Write(const C& object, cWriteBlock& block) {
        if constexpr (std::is_invocable_v<decltype(Hook), const C&, cWriteBlock&>) {
            (object.*Hook)(block);
        } else {
            (object.*Hook)(block.GetFile());
        }
    }
};
#endif

// Versions First to Last end here: the reader goes to the block's stored end, so that bytes no
// field of those versions reads are passed over without the end check's report.
template <uint32_t First, uint32_t Last>
struct cSkipRest : cRecordStep {
    static_assert(First <= Last, "a skip's first version comes before its last");
    static constexpr uint32_t FIRST = First;
    static constexpr uint32_t LAST = Last;

    template <class C>
    static void Read(C&, cReadBlock& block, cMemPool*) {
        block.Skip();
    }
};

// Sizes a counted array to its fixed slot count once it has been read.
template <auto Member, int N>
struct cFixedSlots : cRecordStep {
    static_assert(N > 0, "a fixed array has slots");
    static constexpr int SLOTS = N;

    template <class C>
    static void Read(C& object, cReadBlock&, cMemPool*) {
        (object.*Member).SetSize(N);
    }
};

// A member function run at its place in the list when an object is copied: Hook(const C& source).
template <auto Hook>
struct cOnCopy : cRecordStep {
    static_assert(std::is_member_function_pointer_v<decltype(Hook)>, "a copy hook is a member function");

    template <class C>
    static void Copy(C& to, const C& from) {
        (to.*Hook)(from);
    }
};

// The failure report of the record: Report(block, type, oldest), which also skips the block.
template <auto Report>
struct cOnReadFailed : cRecordStep {
    static constexpr bool REPORTS = true;

    static bool ReportFailure(cReadBlock& block, const cType* type, uint32_t oldest) {
        Report(block, type, oldest);
        return true;
    }
};

// The record of Class on its base class Base: written as Version, read from Oldest to Version.
template <class Class, class Base, uint32_t Version, uint32_t Oldest, class... Steps>
struct cRecord {
    using BaseClass = Base;
    static constexpr uint32_t VERSION = Version;
    static constexpr uint32_t OLDEST = Oldest;
    // True when some field owns or names objects.
    static constexpr bool VISITS = (Steps::VISITS || ...);

    static_assert(std::is_base_of_v<Base, Class> && !std::is_same_v<Base, Class>, "Base is a base of Class");
    static_assert(Oldest <= Version, "the oldest version read comes before the version written");
    static_assert(((Steps::FIRST <= Version) && ...), "a step of a version newer than the record's");
    static_assert(((!Steps::DROPPED || Steps::LAST < Version) && ...),
                  "a dropped value is not in the version written");
    static_assert((int(Steps::REPORTS) + ... + 0) <= 1, "one failure report at most");
    static_assert(
        !VISITS ||
            std::is_same_v<decltype(&Class::ForEach),
                           bool (Class::*)(uint32_t, cBase*, cVisitFunc, uintptr_t, uint32_t)> ||
            requires { requires Class::FOREACH_FROM_RECORD; },
        "a record that owns or names objects needs its class to override ForEach with Record::ForEach");

#if !defined(KG_FINAL)
    // A block of Version: the base part, then the steps that Version holds.
    static void Write(const Class& object, cFile& file) {
        cWriteBlock block(file, Version);
        object.Base::Write(file);
        (WriteStep<Steps>(object, block), ...);
        block.End();
    }
#endif

    // The reading idiom; true when the version, the base part and the fields were read.
    static bool Read(Class& object, cFile& file, cMemPool* pool) {
        cReadBlock block(file, Version, true);
        bool ok = block.IsVersion(Oldest) && object.Base::Read(file, pool);
        if (ok) {
            [[maybe_unused]] const uint32_t version = block.GetVersion();
            (ReadStep<Steps>(object, block, pool, version), ...);
            ok = !block.HasFailed();
        }
        if (!ok && !(Steps::ReportFailure(block, Class::Type(), Oldest) || ...))
            cRecordReadFailed(block, Class::Type(), Oldest);
        block.End();
        return ok;
    }

    // The base part and every field, from a source that is a Class.
    static void CopyFrom(Class& object, const cBase* source) {
        const Class* from = DynamicCast<Class>(source);
        if (!from || from == &object) return;
        CopyBase(object, *from);
        (Steps::Copy(object, *from), ...);
    }

    // The base class's visit, whose result it returns, then what the fields own or name.
    static bool ForEach(Class& object, uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                        uint32_t options) {
        bool result = object.Base::ForEach(mark, parent, visitor, userValue, options);
        [[maybe_unused]] const cRecordVisit visit(mark, &object, visitor, userValue, options);
        (Steps::Visit(object, visit), ...);
        return result;
    }

private:
#if !defined(KG_FINAL)
    template <class Step>
    static void WriteStep(const Class& object, cWriteBlock& block) {
        if constexpr (Step::WRITES && Step::FIRST <= Version && Version <= Step::LAST)
            Step::Write(object, block);
    }
#endif
    template <class Step>
    static void ReadStep(Class& object, cReadBlock& block, cMemPool* pool, uint32_t version) {
        if (Step::FIRST <= version && version <= Step::LAST) Step::Read(object, block, pool);
    }
    // A base whose CopyFrom is still cBase's (pure) copies its part by its assignment.
    static void CopyBase(Class& object, const Class& from) {
        if constexpr (std::is_same_v<decltype(&Base::CopyFrom), void (cBase::*)(const cBase*)>) {
            static_cast<Base&>(object) = from;
        } else {
            object.Base::CopyFrom(&from);
        }
    }
};

// A visit of Record's class in the order of Steps: the base class's visit, whose result it
// returns, then the steps' visits.
template <class Record, class... Steps>
struct cVisitOrder {
    template <class Class>
    static bool ForEach(Class& object, uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                        uint32_t options) {
        using Base = typename Record::BaseClass;
        Base& base = object;
        bool result = base.Base::ForEach(mark, parent, visitor, userValue, options);
        [[maybe_unused]] const cRecordVisit visit(mark, &object, visitor, userValue, options);
        (Steps::Visit(object, visit), ...);
        return result;
    }
};
