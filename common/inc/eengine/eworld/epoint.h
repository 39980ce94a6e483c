#pragma once
// A point: a named transform with a colour, a place and orientation for scripts.
//
// Type "ePoint", "Point", id 67, folder "Points", extension "pnt", made by id. Its record is a
// version-2 block (read 2 only): the cObject part, the transform as twelve floats (the position
// row first, then the three rotation rows) and the colour as a 32-bit value.

#include <cstdint>

#include "ccore/cgroupt.h"
#include "ccore/cobject.h"
#include "mmath/mcolor.h"
#include "mmath/mmatrix4.h"

class ePoint : public cObject {
public:
    static constexpr uint32_t VERSION = 2;
    static constexpr const char* TYPE_DIRECTORY = "Points";
    static constexpr const char* TYPE_EXTENSION = "pnt";
    static constexpr uint32_t DEFAULT_COLOR = 0x00FF4000;

    static cType* Type();

    // The identity transform, colour 0x00FF4000.
    explicit ePoint(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The cObject part, the transform and the colour.
    void CopyFrom(const cBase* source) override;

    mMatrix4 m_transform;
    mColor m_color;

private:
    struct Record;
};

// The group of ePoint: id 68, "PointGroup".
cGROUP_CLASS(ePointGroup, ePoint, 68);
