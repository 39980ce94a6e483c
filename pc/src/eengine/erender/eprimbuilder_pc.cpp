/*
 * Writes short-lived vertices straight into the dynamic vertex buffer of stream 0 and draws them
 * as quads, strips, fans, triangles or lines. Begin locks a range, the caller adds vertices, End
 * unlocks it, and Draw may follow only then. End can also store the range in a batch, from which
 * another builder can draw during the same frame. The two quad helpers at the end run this whole
 * sequence for one rectangle.
 */
#include "eengine/erender/eprimbuilder_pc.h"

#include <cstring>

#include "ccore/cassert.h"
#include "d3d9/d3d9.h"
#include "eengine/erender/evertexbuffer_pc.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "mmath/mcolor.h"
#include "mmath/mfrustum.h"
#include "mmath/mmatrix44.h"
#include "mmath/mvector2.h"
#include "mmath/mvector3.h"
#include "mmath/mvector4.h"

namespace {

// Compares only the low 16 bits because a batch stores its stamp in 16 bits. Frame 0x10005 is
// stored as 5 and still matches.
bool SameFrame(uint32_t stamp) {
    return (stamp & 0xFFFFu) == (static_cast<uint32_t>(eVideo::GetFrameCounter()) & 0xFFFFu);
}

}  // namespace

// Takes over a range that an earlier End recorded, so it can be drawn without writing the vertices
// again. The assertion only reports a stale batch; Draw tests the stamp itself.
ePrimBuilder::ePrimBuilder(const ePrimBatch& batch)
    : m_nFirst(batch.nFirst), m_nCount(batch.nCount), m_nType(batch.nType), m_nStamp(batch.nStamp) {
    cASSERTEXPR(SameFrame(batch.nStamp), "IsHandleValid( handle )", nullptr);
}

bool ePrimBuilder::Begin(int32_t type, int32_t vertices) {
    cASSERT(m_pCurPos == NULL);
    // A non-null write position means a range is still locked, so a nested Begin is refused and
    // the open range stays as it is.
    if (m_pCurPos) return false;
    m_nType = type;
    m_nCount = vertices;
    int32_t first = 0;
    auto* data = static_cast<uint8_t*>(eVertexBuffer::Lock(0, vertices, &first));
    if (!data) {
        m_nFirst = m_nStamp = 0;
        m_nCount = 0;  // nothing to draw
        return false;
    }
    m_nFirst = first;
    m_pCurPos = data;
    // One vertex starts with a 12-byte position, followed by a 4-byte colour at offset 12 and the
    // texture coordinates at offset 16.
    m_pCurColor = data + 12;
    m_pCurUV = data + 16;
    m_nStamp = eVideo::GetFrameCounter();
    return true;
}

bool ePrimBuilder::BeginQuads(int32_t n) { return Begin(PRIM_QUADS, 4 * n); }
// Here n is already the vertex count, whereas the other variants multiply or extend it.
bool ePrimBuilder::BeginStrip(int32_t n) { return Begin(PRIM_STRIP, n); }
// A fan shares its first vertex, so n triangles need n + 2 vertices: 5 triangles take 7.
bool ePrimBuilder::BeginFan(int32_t n) { return Begin(PRIM_FAN, n + 2); }
bool ePrimBuilder::BeginTriangles(int32_t n) { return Begin(PRIM_TRIANGLES, 3 * n); }
bool ePrimBuilder::BeginLines(int32_t n) { return Begin(PRIM_LINES, 2 * n); }
bool ePrimBuilder::BeginShadowExtrusion(int32_t n) { return Begin(PRIM_TRIANGLES, 3 * n); }

// Clearing the write position is what allows Draw and a new Begin. If no range is open, the
// function returns early and leaves out untouched.
void ePrimBuilder::End(ePrimBatch* out) {
    cASSERT(m_pCurPos != NULL);
    if (!m_pCurPos) return;
    m_pCurPos = m_pCurColor = m_pCurUV = nullptr;
    eVertexBuffer::Unlock(0);
    if (!out) return;
    out->nType = static_cast<uint16_t>(m_nType);
    out->nCount = m_nCount;
    out->nFirst = m_nFirst;
    out->nStamp = static_cast<uint16_t>(m_nStamp);
}

void ePrimBuilder::Draw() {
    cASSERT(m_pCurPos == NULL);
    // Skips an open range, an empty one such as a failed Begin leaves, and one stamped in another
    // frame.
    if (m_pCurPos || m_nCount <= 0 || !IsValid()) return;
    eVertexBuffer::SetStream(0);
    // Quads, triangles and lines are drawn by primitive count, strips and fans by vertex count.
    // Eight quad vertices give 8 / 4 = 2 quads.
    switch (m_nType) {
        case PRIM_QUADS:
            eVertexBuffer::DrawQuads(m_nFirst, m_nCount / 4, false);
            break;
        case PRIM_STRIP:
            eVertexBuffer::DrawStrip(m_nFirst, m_nCount, false);
            break;
        case PRIM_FAN:
            eVertexBuffer::DrawFan(m_nFirst, m_nCount, false);
            break;
        case PRIM_TRIANGLES:
            eVertexBuffer::DrawTriangles(m_nFirst, m_nCount / 3, false);
            break;
        case PRIM_LINES:
            eVertexBuffer::DrawLines(m_nFirst, m_nCount / 2);
            break;
    }
}

bool ePrimBuilder::IsValid() const { return SameFrame(static_cast<uint32_t>(m_nStamp)); }

void eVideoPlatform::DrawQuad(const mVector2& corner0, const mVector2& corner1, const mVector2& uv0,
                              const mVector2& uv1, const mColor& color) {
    mFrustum frustum;
    frustum.SetOrtho(-1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f);
    eCamera camera;
    camera.SetFrustum(frustum);
    if (HasVertexShaders()) {
        mMatrix44 transposed;
        // The registers must hold the matrix columns, since the vertex program forms each output
        // component as a dot product with one register. Hence the transpose before loading c0 to
        // c3.
        transposed.SetTranspose(camera.GetViewProjection());
        GetDevice()->SetVertexShaderConstantF(0, transposed.Floats(), 4);
    } else {
        SetTransforms(&camera);
        mVector3 w(0.0f, 0.0f, 0.0f);
        // The fourth row needs 1 in w for the world matrix to be the identity.
        w.w = 1.0f;
        SetWorldTransform(mMatrix44(mVector3::UnitX(), mVector3::UnitY(), mVector3(0.0f, 0.0f, 1.0f), w));
    }
    ePrimBuilder builder;
    if (!builder.BeginQuads(1)) return;
    const float x0 = corner0.x, y0 = corner0.y, x1 = corner1.x, y1 = corner1.y;
    // Corners go column by column, both at x0 and then both at x1, instead of around the outline.
    // The rectangle lies in the y = 0 plane, with its vertical coordinate in z.
    builder.AddQuadVertex0(mVector3(x0, 0.0f, y0), color, mVector2(uv0.x, uv0.y));
    builder.AddQuadVertex1(mVector3(x0, 0.0f, y1), color, mVector2(uv0.x, uv1.y));
    builder.AddQuadVertex2(mVector3(x1, 0.0f, y0), color, mVector2(uv1.x, uv0.y));
    builder.AddQuadVertex3(mVector3(x1, 0.0f, y1), color, mVector2(uv1.x, uv1.y));
    builder.End();
    SetCullMode(0);
    builder.Draw();
}

// Unlike DrawQuad, this sets neither a matrix nor the cull mode, so the caller's current ones
// apply.
void eVideoPlatform::DrawScreenRect(float x0, float y0, float x1, float y1, const mVector4& uvRect,
                                    const mColor& color) {
    ePrimBuilder builder;
    if (!builder.BeginQuads(1)) return;
    const float u0 = uvRect.x, v0 = uvRect.y, u1 = uvRect.z, v1 = uvRect.w;
    // V runs against the vertical axis: with uvRect (0, 0, 1, 1), the corner at y0 gets v = 1 and
    // the one at y1 gets v = 0.
    builder.AddQuadVertex0(mVector3(x0, 0.0f, y0), color, mVector2(u0, v1));
    builder.AddQuadVertex1(mVector3(x1, 0.0f, y0), color, mVector2(u1, v1));
    builder.AddQuadVertex2(mVector3(x0, 0.0f, y1), color, mVector2(u0, v0));
    builder.AddQuadVertex3(mVector3(x1, 0.0f, y1), color, mVector2(u1, v0));
    builder.End();
    builder.Draw();
}
