#pragma once
// A class added the way every new class is: this header, one registration line and its field list
// in cregisteredthing.cpp, and one line in its subsystem's start-up sub-list (teststartup.cpp).
// Type "cRegisteredThing", "Registered Thing", own files in "Things" with extension "thg"; its
// record is a version-2 block on cNamed's: m_nCount (i32), from version 2 m_fScale (float).

#include <cstdint>

#include "ccore/cgroupt.h"
#include "ccore/cnamed.h"
#include "common/testtypeids.h"

class cRegisteredThing : public cNamed {
public:
    static constexpr uint32_t VERSION = 2;
    static constexpr const char* TYPE_DIRECTORY = "Things";
    static constexpr const char* TYPE_EXTENSION = "thg";
    static constexpr uint32_t TYPE_FLAGS = cType::TF_OWNFILE;

    static cType* Type();

    explicit cRegisteredThing(cBase* owner = nullptr) : cNamed(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    int32_t m_nCount = 0;
    float m_fScale = 1.0f;

private:
    struct Record;
};

cGROUP_CLASS(cRegisteredThingGroup, cRegisteredThing, TESTTYPE_CLASSHELPER_FIRST + 1);
