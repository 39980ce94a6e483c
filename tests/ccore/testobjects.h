#pragma once
// Classes that exist only in the core's tests, registered under free type ids (testtypeids.h):
// a small hierarchy cBase <- cTestRoot <- cTestMid <- cTestLeaf, a sibling of cTestMid, and a
// class that cannot be made by id.

#include "ccore/cbase.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cnewobject.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "common/testtypeids.h"

// The type accessor pair of a test class.
#define TEST_OBJECT_TYPE(Class, Parent, Id, Creator)                                                      \
    static cType* Type() {                                                                                \
        static cType* s_pType =                                                                           \
            cType::Register(#Class, #Class " Display", Id, Parent::Type(), Creator, nullptr, nullptr, 0); \
        return s_pType;                                                                                   \
    }                                                                                                     \
    cType* GetType() const override { return Type(); }

class cTestRoot : public cBase {
public:
    TEST_OBJECT_TYPE(cTestRoot, cBase, TESTTYPE_ROOT, &cNewObject<cTestRoot>)
    explicit cTestRoot(cBase* owner = nullptr) : cBase(owner) {}
    void CopyFrom(const cBase* source) override { TypedCopy(*this, source); }
    bool IsEditable() const override { return m_bEditable || cBase::IsEditable(); }
    cBase* SetDirty() override {
        ++m_nDirtyCalls;
        return cBase::SetDirty();
    }

    int m_nValue = 0;
    bool m_bEditable = false;
    int m_nDirtyCalls = 0;
};

class cTestMid : public cTestRoot {
public:
    TEST_OBJECT_TYPE(cTestMid, cTestRoot, TESTTYPE_MID, &cNewObject<cTestMid>)
    explicit cTestMid(cBase* owner = nullptr) : cTestRoot(owner) {}
    void CopyFrom(const cBase* source) override { TypedCopy(*this, source); }

    int m_nMid = 0;
};

class cTestLeaf : public cTestMid {
public:
    TEST_OBJECT_TYPE(cTestLeaf, cTestMid, TESTTYPE_LEAF, &cNewObject<cTestLeaf>)
    explicit cTestLeaf(cBase* owner = nullptr) : cTestMid(owner) {}
    void CopyFrom(const cBase* source) override { TypedCopy(*this, source); }

    int m_nLeaf = 0;
};

class cTestSibling : public cTestRoot {
public:
    TEST_OBJECT_TYPE(cTestSibling, cTestRoot, TESTTYPE_SIBLING, &cNewObject<cTestSibling>)
    explicit cTestSibling(cBase* owner = nullptr) : cTestRoot(owner) {}
    void CopyFrom(const cBase* source) override { TypedCopy(*this, source); }
};

// Writes an empty version-1 block, as an owned object's record needs one.
class cTestNoCreator : public cBase {
public:
    TEST_OBJECT_TYPE(cTestNoCreator, cBase, TESTTYPE_NOCREATOR, nullptr)
    explicit cTestNoCreator(cBase* owner = nullptr) : cBase(owner) {}
    void CopyFrom(const cBase*) override {}
    void Write(cFile& file) const override { cWriteBlock block(file, 1); }
};
