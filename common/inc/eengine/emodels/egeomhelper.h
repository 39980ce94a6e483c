#pragma once
// Debug shapes: small value objects that know a shape, a frame, a colour and drawing flags, so that
// collision geometry can be seen. Code that wants a shape drawn builds a helper on the stack and
// submits it; the global list keeps a copy until the frame's DrawAll draws every copy (opaque ones
// first, then those without depth writes) and empties the list. In Final, Submit and DrawAll do
// nothing. Primary thread only.
//
// Faces are shaded (flag bit 4, unless bit 0 asks for wireframe) against the debug light: with n a
// face's unit normal, (b - a) x (c - a) of its first three corners, the brightness is
// trunc(((n . light) + 3) / 4 x 255), from 127 to 255, and scales red, green and blue.

#include <cstdint>

#include "mmath/mcolor.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector3.h"

class eCamera;
class eSurface;

class eGeomHelper {
public:
    // m_nFlags.
    static constexpr uint32_t HF_WIREFRAME = 0x01;
    static constexpr uint32_t HF_NODEPTHTEST = 0x02;
    static constexpr uint32_t HF_NODEPTHWRITE = 0x04;  // drawn in the second, translucent pass
    static constexpr uint32_t HF_CULLBACKFACES = 0x08;
    static constexpr uint32_t HF_SHADED = 0x10;
    static constexpr uint32_t DEFAULT_COLOUR = 0xFFFFFFFFu;

    // Flags 0, identity, white.
    eGeomHelper() = default;
    eGeomHelper(const mMatrix4& transform, uint32_t colour, uint32_t flags)
        : m_nFlags(flags), m_mTransform(transform), m_nColour(colour) {}
    eGeomHelper(const eGeomHelper&) = default;
    eGeomHelper& operator=(const eGeomHelper&) = default;
    virtual ~eGeomHelper() = default;

    // A heap copy of the helper, kind and shape included.
    virtual eGeomHelper* Clone() const = 0;
    // The shape as one batch of the primitive builder, in the helper's frame.
    virtual void Draw() const = 0;

#if defined(KG_FINAL)
    void Submit() const {}
    static void DrawAll(eCamera*) {}
#else
    // A copy into the global list; the helper itself may be reused or destroyed at once.
    void Submit() const;
    // Once per frame: nothing for an empty list; else the video layer's begin, every copy without
    // HF_NODEPTHWRITE, then those with it, each through Render, then the copies deleted and the end.
    static void DrawAll(eCamera* camera);
#endif
    // Copies waiting in the global list.
    static int GetSubmittedCount();
    // The video layer's draw of one helper: the states from the frame and flag bits 0 to 3, then
    // Draw.
    static void Render(const eGeomHelper& helper, eCamera* camera);

    // The direction faces are shaded against, in world space; a unit vector (0.3, 0.4, 0.866)
    // until set. The given vector is normalised.
    static void SetDebugLight(const mVector3& direction);
    static const mVector3& GetDebugLight() { return s_debugLight; }
    // The filter of surfaces a mesh helper names: false for every surface.
    static bool IsSurfaceShown(const eSurface* surface);

    uint32_t m_nFlags = 0;
    mMatrix4 m_mTransform = mMatrix4::Identity();
    uint32_t m_nColour = DEFAULT_COLOUR;

protected:
    bool IsShaded() const { return (m_nFlags & (HF_SHADED | HF_WIREFRAME)) == HF_SHADED; }
    // The debug light in the helper's frame.
    mVector3 GetLocalLight() const;
    // The colour of a face with the unit normal, against the local light; colour as it is unshaded.
    mColor Shade(const mVector3& normal, const mVector3& light, mColor colour) const;
    // The face normal of three corners: (b - a) x (c - a), normalised.
    static mVector3 FaceNormal(const mVector3& a, const mVector3& b, const mVector3& c);
    // Triangles of a unit table, each corner scaled componentwise and then placed by frame; with
    // mirrored the winding is reversed. One batch.
    void DrawUnitTriangles(const mVector3* corners, int triangles, const mMatrix4& frame,
                           const mVector3& scale, bool mirrored = false) const;
    // The frame of a segment: z along it (+z when its ends coincide), origin at its midpoint; the
    // length into length.
    static mMatrix4 SegmentFrame(const mVector3& start, const mVector3& end, float& length);

private:
    static inline mVector3 s_debugLight{0.3f, 0.4f, 0.8660254f};
};
