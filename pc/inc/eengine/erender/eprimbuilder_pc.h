#pragma once
// Immediate-mode primitives of the 24-byte vertex (position, colour, texture coordinate) written
// into the shared dynamic stream and drawn from it. A builder lives for one batch: begun (which
// reserves the vertices), filled, ended, drawn; its batch record can draw it again until the frame
// counter changes. The caller holds the device lock.

#include <cstdint>
#include <cstring>

#include "mmath/mcolor.h"
#include "mmath/mvector2.h"
#include "mmath/mvector3.h"

// A batch drawn again later in the same frame. The first vertex and the count are 32-bit: the
// stream holds more than 65,536 vertices. The stamp is the frame counter's low 16 bits.
struct ePrimBatch {
    uint16_t nType = 0;
    uint16_t nStamp = 0;
    int32_t nCount = 0;
    int32_t nFirst = 0;
};

class ePrimBuilder {
public:
    enum : int32_t { PRIM_QUADS, PRIM_STRIP, PRIM_FAN, PRIM_TRIANGLES, PRIM_LINES };
    static constexpr int32_t VERTEX_SIZE = 24;

    ePrimBuilder() = default;
    // Draws a batch of this frame again (asserting "IsHandleValid( handle )" for an older one).
    explicit ePrimBuilder(const ePrimBatch& batch);

    // Each reserves the vertices of n primitives and is false when none could be reserved:
    // quads 4n, a strip n, a fan n + 2, triangles 3n, lines 2n.
    bool BeginQuads(int32_t n);
    bool BeginStrip(int32_t n);
    bool BeginFan(int32_t n);
    bool BeginTriangles(int32_t n);
    bool BeginLines(int32_t n);
    // The triangle list of a shadow extrusion.
    bool BeginShadowExtrusion(int32_t n);

    // Writes one vertex and moves the cursors on.
    void AddVertex(const mVector3& position, const mColor& color, const mVector2& uv) {
        // The colour and texture-coordinate cursors run 12 and 16 bytes behind the position's: the
        // vertex goes out as three 8-byte words (x y, z colour, u v). Stores of a word type cannot
        // alias the cursors, so a run of vertices keeps them in registers.
        uint64_t xy, uvWord;
        uint32_t z;
        std::memcpy(&xy, &position.x, sizeof(xy));
        std::memcpy(&z, &position.z, sizeof(z));
        std::memcpy(&uvWord, &uv.x, sizeof(uvWord));
        uint64_t* words = reinterpret_cast<uint64_t*>(m_pCurPos);
        words[0] = xy;
        words[1] = z | static_cast<uint64_t>(color.GetPacked()) << 32;
        words[2] = uvWord;
        m_pCurPos += VERTEX_SIZE;
        m_pCurColor += VERTEX_SIZE;
        m_pCurUV += VERTEX_SIZE;
    }
    // The corners of a quad in reading order: first row first to second column, then second row.
    void AddQuadVertex0(const mVector3& p, const mColor& c, const mVector2& uv) { AddVertex(p, c, uv); }
    void AddQuadVertex1(const mVector3& p, const mColor& c, const mVector2& uv) { AddVertex(p, c, uv); }
    void AddQuadVertex2(const mVector3& p, const mColor& c, const mVector2& uv) { AddVertex(p, c, uv); }
    void AddQuadVertex3(const mVector3& p, const mColor& c, const mVector2& uv) { AddVertex(p, c, uv); }
    // Closes the batch (unlocking the stream) and fills the record when given.
    void End(ePrimBatch* out = nullptr);
    // Binds stream 0 and draws the batch, counted as dynamic; nothing for a batch of another frame
    // or one whose reservation failed.
    void Draw();
    // The batch was reserved in this frame.
    bool IsValid() const;

private:
    bool Begin(int32_t type, int32_t vertices);

    uint8_t* m_pCurPos = nullptr;
    uint8_t* m_pCurColor = nullptr;
    uint8_t* m_pCurUV = nullptr;
    int32_t m_nFirst = 0;
    int32_t m_nCount = 0;
    int32_t m_nType = 0;
    int32_t m_nStamp = 0;
};
