#pragma once
// A virtual texture filled with the world as a mirror in a plane shows it to the camera being drawn.
// Type "eReflectionTexture", "Reflection Texture", id 288; 16-byte aligned. Its record is a version-2
// block (1 and 2 read): the eVirtualTexture part, the plane's normal (an mVector3 record) and
// distance, and the clear colour (from 2).

#include "eengine/erender/evirtualtexture.h"
#include "mmath/mcolor.h"
#include "mmath/mvector3.h"

class alignas(16) eReflectionTexture : public eVirtualTexture {
public:
    static constexpr uint32_t VERSION = 2;
    // The bin of the reflection pass: only geoms whose materials name it show in the mirror.
    static constexpr uint32_t BINS = 8;

    static cType* Type();

    explicit eReflectionTexture(cBase* owner = nullptr)
        : eVirtualTexture(owner), m_planeNormal(0.0f, 0.0f, 1.0f), m_clearColor(0xFF000000u) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    mVector3 m_planeNormal;
    float m_fPlaneD = 0.0f;
    mColor m_clearColor;

protected:
    // Culls and draws the mirrored world into the target, cleared to m_clearColor first; without a
    // camera a target that holds this reflection keeps it.
    bool Fill(eRenderTarget& target, eCamera* camera, eWorld* world) override;

private:
    struct Record;
};
