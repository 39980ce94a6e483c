#pragma once
// The limits and smoothing of one look-at definition of a dynamic mesh: how far its node may turn
// in heading and pitch, and how much of the previous angle each update keeps. Owned by a dynamic
// model template, one per look-at definition of its mesh (entries may be empty).
//
// Type "eDynamicModelLookAtTemplate", "Dynamic Model LookAt Template", id 72, parent cBase. Record,
// version 2 (2 only): the cBase part, m_bLimitHeading (bool), then m_fMinHeading, m_fMaxHeading,
// m_fMinPitch, m_fMaxPitch and m_fSmoothing (f32). The name is not stored: the template sets it.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/cname.h"
#include "ccore/cstrutil.h"

class eDynamicModelLookAtTemplate : public cBase {
public:
    static constexpr uint32_t VERSION = 2;

    static cType* Type();

    explicit eDynamicModelLookAtTemplate(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
    // The name into out (size characters, always terminated).
    void GetName(char* out, int size) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // Formats the name (cut to a cName's length).
    void SetName(const char* format, ...) cSTR_FORMAT(2, 3);
    const cName& GetLookAtName() const { return m_name; }

    // Clamp the heading to [min, max] (a minimum above the maximum wraps through 180); otherwise the
    // heading is only wrapped into [-180, 180].
    bool m_bLimitHeading = true;
    float m_fMinHeading = 0.0f;  // degrees
    float m_fMaxHeading = 0.0f;
    float m_fMinPitch = 0.0f;
    float m_fMaxPitch = 0.0f;
    // The fraction of the previous angle kept per update; 0 turns at once.
    float m_fSmoothing = 0.0f;
    cName m_name;

private:
    struct Record;
};
