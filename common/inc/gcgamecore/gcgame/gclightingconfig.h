#pragma once
// A map's lighting configuration: seven numeric settings carried as data, embedded in the map and
// stored inside its record. The program reads, writes and copies them; nothing else reads them.
//
// Type "gcLightingConfig", "Lighting Configuration", id 252, parent cBase, flags 0. The record is a
// version-5 block (1 to 5 read): the cBase part, then the members in order (u32, float, u32, float,
// u32, float, i32). Older records: before version 3 a dropped float in place of member 3, member 4
// from version 2 (a version-4 record always gives it 2.0), member 5 from 5, member 7 from 4; member
// 6 is always 1.0 once read.

#include <cstdint>

#include "ccore/cbase.h"

class cReadBlock;

class gcLightingConfig : public cBase {
public:
    static constexpr uint32_t VERSION = 5;
    static constexpr uint32_t OLDEST = 1;

    static cType* Type();

    explicit gcLightingConfig(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The cBase part and the seven members.
    void CopyFrom(const cBase* source) override;

    uint32_t m_nValue1 = 8;
    float m_fValue2 = 1.5f;
    uint32_t m_nValue3 = 1;
    float m_fValue4 = 2.0f;
    uint32_t m_nValue5 = 5000;
    float m_fValue6 = 1.0f;
    int32_t m_nValue7 = 0;

private:
    struct Record;
    // After member 4: a version-4 record's is always 2.0.
    void FixValue4(cReadBlock& block);
    // At the end: member 6 is always 1.0.
    void FixValue6();
};
