#pragma once
// The group class of one object class. Every class that factories hold has one, made in one line:
//
//     cGROUP_CLASS(eTextureGroup, eTexture, 11);
//
// which declares eTextureGroup, registered as "eTextureGroup" with display name "TextureGroup"
// (cType::SkipPrefix), the id, parent cGroup, a creator (16-byte aligned, as the game's factories
// lay out the groups they make by id), no directory or extension and flags 8.
// The group keeps every object when asked to or when the class keeps no own files (such objects
// live only in what references them); its record is a version-1 block around cGroup's; it holds
// objects of the class, in the class's directory and extension, and purges those that nothing
// references only when the class keeps own files. The start-up sub-list that registers the group
// names it with cSTARTUP_CLASS(eTextureGroup), from cCLASS_STARTUP(eTextureGroup) in etexture.cpp.

#include "ccore/cclass.h"
#include "ccore/cgroup.h"
#include "ccore/crecord.h"

// The body shared by every group class: TObject the class held, TGroup the group class itself,
// which gives TYPE_NAME and TYPE_ID.
template <class TObject, class TGroup>
class cGroupT : public cGroup {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr uint32_t TYPE_FLAGS = 8;
    static constexpr uint32_t TYPE_ALIGN = 16;

    // The group class's record, registered on first call.
    static cType* Type() {
        static cType* s_pType = cRegisterClass<TGroup, cGroup>(
            TGroup::TYPE_NAME, cType::SkipPrefix(TGroup::TYPE_NAME), TGroup::TYPE_ID);
        return s_pType;
    }

    // The keep byte is set with keep or when the class keeps no own files.
    explicit cGroupT(cBase* owner, bool keep) : cGroup(owner, keep || !TObject::Type()->HasOwnFile()) {}

    cType* GetType() const override { return Type(); }
#if !defined(KG_FINAL)
    void Write(cFile& file) const override { Record::Write(static_cast<const TGroup&>(*this), file); }
#endif
    // Version 1 only; the warning names the group class.
    bool Read(cFile& file, cMemPool* pool) override {
        return Record::Read(static_cast<TGroup&>(*this), file, pool);
    }
    // The group assignment: the keep byte; each group keeps its own objects.
    void CopyFrom(const cBase* source) override { Record::CopyFrom(static_cast<TGroup&>(*this), source); }

    cType* GetObjectType() const override { return TObject::Type(); }
    const char* GetDirectory() const override { return TObject::Type()->GetDirectory(); }
    const char* GetExtension() const override { return TObject::Type()->GetExtension(); }
    bool IsPurgeable() const override { return TObject::Type()->HasOwnFile(); }

private:
    // A version-1 block around cGroup's.
    using Record = cRecord<TGroup, cGroup, VERSION, VERSION>;
};

// Declares the group class GroupClass of ObjectClass under the type id.
#define cGROUP_CLASS(GroupClass, ObjectClass, TypeId)                                            \
    class GroupClass : public cGroupT<ObjectClass, GroupClass> {                                 \
    public:                                                                                      \
        static constexpr const char* TYPE_NAME = #GroupClass;                                    \
        static constexpr int TYPE_ID = TypeId;                                                   \
        explicit GroupClass(cBase* owner = nullptr, bool keep = false) : cGroupT(owner, keep) {} \
    }
