/*
 * Draws debug shapes that are queued as copies and rendered together, and supplies the geometry
 * they share: lit triangles and a frame along a segment. Submit adds a clone to a static list, and
 * DrawAll renders and then destroys everything in it, so a shape has to be submitted again to
 * appear in the next DrawAll. With KG_FINAL defined there is no list and the count is 0.
 */
#include "eengine/emodels/egeomhelper.h"

#include <vector>

#include "eengine/emodels/egeomhelpermtl_pc.h"
#include "eengine/erender/eprimbuilder_pc.h"
#include "mmath/mmatrix3.h"
#include "mmath/mscalar.h"

namespace {

// Segments whose ends are closer than this have no direction of their own.
constexpr float MIN_SEGMENT_LENGTH = 0.00001f;
constexpr float PARALLEL_TOLERANCE = 0.00001f;

#if !defined(KG_FINAL)
// The submitted copies, owned; main thread only.
std::vector<eGeomHelper*>& Submitted() {
    static std::vector<eGeomHelper*> s_helpers;
    return s_helpers;
}
#endif

// brightness must be at most 255, or the result spills into the next channel. A channel of 200 at
// brightness 127 gives 25400 / 255 = 99.
uint32_t ScaleChannel(uint32_t packed, int shift, uint32_t brightness) {
    const uint32_t channel = (packed >> shift) & 0xFFu;
    return (channel * brightness / 255u) << shift;
}

}  // namespace

#if !defined(KG_FINAL)
void eGeomHelper::Submit() const { Submitted().push_back(Clone()); }

void eGeomHelper::DrawAll(eCamera* camera) {
    std::vector<eGeomHelper*>& helpers = Submitted();
    if (helpers.empty()) return;
    BeginGeomHelpers(camera);
    // Helpers that write depth go first, so those flagged HF_NODEPTHWRITE meet a depth buffer that
    // is already filled.
    for (const eGeomHelper* helper : helpers)
        if (!(helper->m_nFlags & HF_NODEPTHWRITE)) Render(*helper, camera);
    for (const eGeomHelper* helper : helpers)
        if (helper->m_nFlags & HF_NODEPTHWRITE) Render(*helper, camera);
    for (eGeomHelper* helper : helpers) delete helper;
    helpers.clear();
    EndGeomHelpers(camera);
}

int eGeomHelper::GetSubmittedCount() { return static_cast<int>(Submitted().size()); }
#else
int eGeomHelper::GetSubmittedCount() { return 0; }
#endif

void eGeomHelper::SetDebugLight(const mVector3& direction) {
    s_debugLight = direction;
    s_debugLight.Normalize();
}

bool eGeomHelper::IsSurfaceShown(const eSurface*) { return false; }

mVector3 eGeomHelper::GetLocalLight() const {
    mVector3 light;
    // The inverse rotation brings the light into the helper's own space, so normals handed to
    // Shade have to be in that space too.
    light.InverseRotate(s_debugLight, m_mTransform);
    return light;
}

mColor eGeomHelper::Shade(const mVector3& normal, const mVector3& light, mColor colour) const {
    if (!IsShaded()) return colour;
    // Unit vectors give a dot product from -1 to 1, hence a brightness from 127 to 255: a face
    // turned away keeps about half its colour.
    const uint32_t b = static_cast<uint32_t>(mTruncToInt((normal.Dot(light) + 3.0f) * 0.25f * 255.0f));
    const uint32_t packed = colour.GetPacked();
    return mColor((packed & 0xFF000000u) | ScaleChannel(packed, 16, b) | ScaleChannel(packed, 8, b) |
                  ScaleChannel(packed, 0, b));
}

mVector3 eGeomHelper::FaceNormal(const mVector3& a, const mVector3& b, const mVector3& c) {
    mVector3 first, second, normal;
    first.Sub(b, a);
    second.Sub(c, a);
    normal.Cross(first, second);
    normal.Normalize();
    return normal;
}

void eGeomHelper::DrawUnitTriangles(const mVector3* corners, int triangles, const mMatrix4& frame,
                                    const mVector3& scale, bool mirrored) const {
    ePrimBuilder builder;
    if (!builder.BeginTriangles(triangles)) return;
    const mVector3 light = GetLocalLight();
    const mColor colour(m_nColour);
    for (int t = 0; t < triangles; ++t) {
        mVector3 p[3];
        for (int k = 0; k < 3; ++k) {
            // Mirrored shapes read corners 0, 2, 1, which restores the winding that a reflection
            // reverses.
            const mVector3& unit = corners[t * 3 + (mirrored && k > 0 ? 3 - k : k)];
            p[k].Transform(mVector3(unit.x * scale.x, unit.y * scale.y, unit.z * scale.z), frame);
        }
        const mColor shaded = IsShaded() ? Shade(FaceNormal(p[0], p[1], p[2]), light, colour) : colour;
        for (const mVector3& corner : p) builder.AddVertex(corner, shaded, mVector2(0.0f, 0.0f));
    }
    builder.End();
    builder.Draw();
}

mMatrix4 eGeomHelper::SegmentFrame(const mVector3& start, const mVector3& end, float& length) {
    mVector3 axis;
    axis.Sub(end, start);
    length = axis.Length();
    if (length < MIN_SEGMENT_LENGTH)
        axis.Set(0.0f, 0.0f, 1.0f);
    else
        axis.Scale(1.0f / length);
    // The reference must not be parallel to the axis, or the cross product vanishes. An axis along
    // z takes x as reference and yields the rows x, y, z.
    const mVector3 reference =
        mAbs(axis.x) >= 1.0f - PARALLEL_TOLERANCE ? mVector3(0.0f, 1.0f, 0.0f) : mVector3(1.0f, 0.0f, 0.0f);
    mMatrix4 frame = mMatrix4::Identity();
    frame.m_rows[2] = axis;
    frame.m_rows[1].Cross(axis, reference);
    frame.m_rows[1].Normalize();
    frame.m_rows[0].Cross(frame.m_rows[1], axis);
    frame.m_pos.SetWeightedSum(start, 0.5f, end, 0.5f);
    return frame;
}
