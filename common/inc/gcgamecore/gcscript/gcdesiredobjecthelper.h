#pragma once
// The generic selection of a desired object: a kind and a fixed object. Kinds: 0 none, 1 the
// running event's initiator, 2-4 participants 1-3, 5 the frame's iterator object, 6 temporary
// object 1, 7 the fixed object, 8-12 temporary objects 2-6, any other none. With no script running
// every kind selects nothing, the fixed object included.
//
// Its record is a version-3 block: the kind (u32), then the handle's record. It is read field by
// field whatever version it carries.

#include <cstdint>

#include "ccore/chandle.h"
#include "ccore/creadblock.h"
#include "ccore/cstreamops.h"
#include "ccore/ctextwriter.h"
#include "ccore/cwriteblock.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"

class cBase;
class cType;

class gcDesiredObjectHelper {
public:
    static constexpr uint32_t VERSION = 3;

    enum eKind : int32_t {
        KIND_NONE = 0,
        KIND_INITIATOR = 1,
        KIND_PARTICIPANT1 = 2,
        KIND_PARTICIPANT3 = 4,
        KIND_ITERATOR = 5,
        KIND_TEMPOBJECT1 = 6,
        KIND_FIXED = 7,
        KIND_TEMPOBJECT2 = 8,
        KIND_TEMPOBJECT6 = 12,
    };

    // The object of the kind (the handle's for KIND_FIXED) in the innermost script context.
    static cBase* ResolveKind(int32_t kind, const cHandle& handle);
    // ResolveKind, then null unless the object is of the type; with bReport a null result reports
    // "Action/Evaluation: Selects invalid [%s]." with the type's display name.
    static cBase* Resolve(int32_t kind, const cHandle& handle, const cType* type, bool bReport);
    // The fixed object's name for KIND_FIXED (name is what the typed handle gives), else the
    // selector's name.
    static void Describe(cTextWriter& text, int32_t kind, const char* name);
    // "???" whatever the kind.
    static const char* SelectorName(int32_t kind);

#if !defined(KG_FINAL)
    static void Write(cWriteBlock& block, int32_t kind, const cHandle& handle);
#endif
    // False when the block failed.
    static bool Read(cReadBlock& block, int32_t& kind, cHandle& handle);

#if !defined(KG_FINAL)
    // A selection's own block inside the record: the version, then what fields(block) writes.
    template <class F>
    static void WriteNested(cWriteBlock& block, uint32_t version, F&& fields) {
        cWriteBlock nested(block.GetFile(), version);
        fields(nested);
        nested.End();
    }
#endif
    // Reads such a block whatever version it carries; one that fails fails the record's block too.
    template <class F>
    static bool ReadNested(cReadBlock& block, uint32_t version, F&& fields) {
        cReadBlock nested(block.GetFile(), version, false);
        fields(nested);
        const bool ok = !nested.HasFailed();
        if (!ok) block.FailBlock();
        nested.End();
        return ok;
    }

#if !defined(KG_FINAL)
    // The selection block of the generic shape: the kind (u32), then the reference (a handle or a
    // sub-handle).
    template <class Ref>
    static void WriteKindAndRef(cWriteBlock& block, uint32_t version, int32_t kind, const Ref& ref) {
        WriteNested(block, version,
                    [&](cWriteBlock& nested) { nested << static_cast<uint32_t>(kind) << ref; });
    }
#endif
    template <class Ref>
    static bool ReadKindAndRef(cReadBlock& block, uint32_t version, int32_t& kind, Ref& ref) {
        return ReadNested(block, version, [&](cReadBlock& nested) {
            uint32_t stored = 0;
            nested >> stored >> ref;
            kind = static_cast<int32_t>(stored);
        });
    }
};

// The helper of one object class: the kind and a handle typed for T.
template <class T>
struct gcDesiredObjectHelperT {
    int32_t m_nKind = gcDesiredObjectHelper::KIND_FIXED;
    cHandleT<T> m_hObject;

    cBase* Resolve(bool bReport) const {
        // Scripts select fixed objects of exactly T most: that needs no walk of the kinds or types.
        if (m_nKind == gcDesiredObjectHelper::KIND_FIXED && gcScriptContext::GetEventParams() &&
            gcScriptContext::GetFrame())
            if (T* object = m_hObject.Get(); object && object->GetType() == T::Type()) return object;
        return gcDesiredObjectHelper::Resolve(m_nKind, m_hObject, T::Type(), bReport);
    }
    void Describe(cTextWriter& text) const {
        gcDesiredObjectHelper::Describe(
            text, m_nKind, m_nKind == gcDesiredObjectHelper::KIND_FIXED ? m_hObject.GetName() : nullptr);
    }
#if !defined(KG_FINAL)
    void Write(cWriteBlock& block) const { gcDesiredObjectHelper::Write(block, m_nKind, m_hObject); }
#endif
    bool Read(cReadBlock& block) { return gcDesiredObjectHelper::Read(block, m_nKind, m_hObject); }
};
