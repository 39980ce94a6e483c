#pragma once
// One piece of a sky: the geom template it is made of, its uniform scale and, when placed, its own
// position, heading and pitch (degrees); an unplaced piece follows the camera. Embedded in its
// sky's record.
//
// Type "eSkyGeomTemplate", "Sky Geom Template", id 443, flags 0, made with 16-byte alignment. Its
// record is a version-1 block (only 1 read) around cBase's: the template, the placed flag (a byte),
// the position, heading, pitch and scale.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/chandle.h"
#include "mmath/mvector3.h"

class eGeomTemplate;

class alignas(16) eSkyGeomTemplate : public cBase {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit eSkyGeomTemplate(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // All six fields.
    void CopyFrom(const cBase* source) override;
    // cBase's visit, then the template.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    cHandleT<eGeomTemplate> m_hTemplate;
    bool m_bPlaced = false;
    mVector3 m_vPosition = mVector3::Zero();
    float m_fHeading = 0.0f;
    float m_fPitch = 0.0f;
    float m_fScale = 1.0f;

private:
    struct Record;
};
