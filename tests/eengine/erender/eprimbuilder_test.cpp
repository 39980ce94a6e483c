// The dynamic vertex cache and the primitive builder over the null backend: budgets, handles,
// buffers per path, the vertices written and the draws they make.
#include "eengine/erender/eprimbuilder_pc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include <cstring>
#include <string>
#include <vector>

#include "common/logcapture.h"
#include "d3d9/d3d9.h"
#include "eengine/ebase/eengineconfig.h"
#include "eengine/erender/edynamicvertcache_pc.h"
#include "eengine/erender/evertexbuffer_pc.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "mmath/mcolor.h"
#include "mmath/mvector2.h"
#include "mmath/mvector3.h"
#include "mmath/mvector4.h"
#include "videotestkit.h"

namespace {

// These tests write vertices through the cache or a builder, then check the bytes behind stream 0,
// the logged device calls and the captured assertions. A builder goes through Begin, the added
// vertices, End and Draw; End can also fill a batch record from which another builder repeats the
// draw in the same frame. The cache, the streams and the draw statistics are static, so loops over
// options or settings start and stop the video system on every pass. The assertion checks match
// the exact text of the asserted expression, so rewording a condition in the code breaks them.
constexpr const char* MISMATCH = "Dynamic vert cache lock/unlock mismatch";

// Mirrors the layout in stream 0: 12 bytes of position, 4 of colour and 8 of texture coordinates.
// Vertices copies raw bytes into it, so padding or a reordered member would misread the buffer;
// the assertion below guards the size.
struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(Vertex) == 24);

class PrimBuilder : public cVideoTest {
protected:
    // The vertices of stream 0 from first, read back through the bound stream.
    std::vector<Vertex> Vertices(int32_t first, int count) {
        IDirect3DVertexBuffer9* buffer = nullptr;
        UINT offset = 0, stride = 0;
        Device()->GetStreamSource(0, &buffer, &offset, &stride);
        EXPECT_EQ(buffer, eVertexBuffer::GetStream(0).pVB);
        EXPECT_EQ(stride, 24u);
        UINT size = 0;
        const auto* bytes = static_cast<const uint8_t*>(PlatD3D9GetBufferBytes(buffer, &size));
        // GetStreamSource adds a reference, which must be given back or the buffer would outlive
        // the device shutdown.
        if (buffer) buffer->Release();
        std::vector<Vertex> out(count);
        std::memcpy(out.data(), bytes + 24 * first, 24 * count);
        return out;
    }
    void EndFrame() { eVideo::EndFrame(cTime()); }
};

// Exact comparison is intended, as the values are stored as given and not computed.
void ExpectVertex(const Vertex& v, float x, float y, float z, uint32_t color, float s, float t) {
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
    EXPECT_EQ(v.color, color);
    EXPECT_EQ(v.u, s);
    EXPECT_EQ(v.v, t);
}

TEST_F(PrimBuilder, CacheBudgetHandlesAndUsageLine) {
    Start();
    cLogCapture log;
    int32_t handle = -1;
    ASSERT_NE(eDynamicVertCache::Lock(eDynamicVertCache::CACHE_MAIN, 120, &handle), nullptr);
    EXPECT_TRUE(eDynamicVertCache::IsHandleValid(handle));
    EXPECT_EQ(eDynamicVertCache::GetFirstVertex(handle), 0);
    eDynamicVertCache::Unlock(eDynamicVertCache::CACHE_MAIN, handle);
    IDirect3DVertexBuffer9* written = eDynamicVertCache::GetCurrentBuffer(eDynamicVertCache::CACHE_MAIN);
    EndFrame();
    EXPECT_STREQ(eDynamicVertCache::GetUsageText(), "Dynamic Vert Cache Usage = 120/20000");
    // Ending the frame switches to the other of the two buffers, so new vertices do not land in
    // the one just filled.
    EXPECT_NE(eDynamicVertCache::GetCurrentBuffer(eDynamicVertCache::CACHE_MAIN), written);
    // A handle of the previous frame no longer unlocks.
    int32_t stale = handle;
    ASSERT_NE(eDynamicVertCache::Lock(eDynamicVertCache::CACHE_MAIN, 19000, &handle), nullptr);
    // The old handle raises an assertion, yet the Lock of 1000 below succeeds, so the cache does
    // not stay locked after it.
    eDynamicVertCache::Unlock(eDynamicVertCache::CACHE_MAIN, stale);
    EXPECT_TRUE(log.Asserted("IsHandleValid( nHandle )"));
    // Exactly the rest fits; one vertex more does not.
    ASSERT_TRUE(eDynamicVertCache::HasRoom(eDynamicVertCache::CACHE_MAIN, 1000));
    ASSERT_NE(eDynamicVertCache::Lock(eDynamicVertCache::CACHE_MAIN, 1000, &handle), nullptr);
    EXPECT_EQ(eDynamicVertCache::GetFirstVertex(handle), 19000);
    eDynamicVertCache::Unlock(eDynamicVertCache::CACHE_MAIN, handle);
    EXPECT_EQ(eDynamicVertCache::Lock(eDynamicVertCache::CACHE_MAIN, 1, &handle), nullptr);
    // A failed Lock sets the handle to 0 instead of leaving the earlier value, which would still
    // look usable.
    EXPECT_EQ(handle, 0);
    EXPECT_TRUE(log.Contains("Filled Dynamic Vert Cache. Some models will not display.", LOG_WARNING));
    // Written vertices reopen for reading.
    ASSERT_NE(eDynamicVertCache::LockRange(eDynamicVertCache::CACHE_MAIN, 100, 50), nullptr);
    eDynamicVertCache::UnlockRange(eDynamicVertCache::CACHE_MAIN);
    // 19990 plus 11 is 20001, one past the capacity.
    EXPECT_EQ(eDynamicVertCache::LockRange(eDynamicVertCache::CACHE_MAIN, 19990, 11), nullptr);
}

TEST_F(PrimBuilder, CacheMismatchesAndBuffersPerPath) {
    for (const char* options : {"", "/ffp"}) {
        SCOPED_TRACE(options);
        // An empty option string selects the shader path. There the cache has no alternate buffer,
        // and its vertices take half the size they have under /ffp.
        bool shaders = options[0] == '\0';
        Start(options);
        cLogCapture log;
        EXPECT_EQ(eDynamicVertCache::GetVertexSize(), shaders ? 16 : 32);
        EXPECT_EQ(eDynamicVertCache::GetCurrentBuffer(eDynamicVertCache::CACHE_ALT) != nullptr, !shaders);
        D3DVERTEXBUFFER_DESC desc;
        eDynamicVertCache::GetCurrentBuffer(eDynamicVertCache::CACHE_MAIN)->GetDesc(&desc);
        EXPECT_EQ(desc.Pool, shaders ? D3DPOOL_DEFAULT : D3DPOOL_SYSTEMMEM);
        // The vertex size times the capacity of 20000: 16 gives 320000 and 32 gives 640000.
        EXPECT_EQ(desc.Size, shaders ? 320000u : 640000u);
        int32_t handle = -1;
        void* alt = eDynamicVertCache::Lock(eDynamicVertCache::CACHE_ALT, 4, &handle);
        EXPECT_EQ(alt != nullptr, !shaders);
        // The assertion is expected just on the path without the alternate buffers, so its absence
        // is checked on the other.
        EXPECT_EQ(log.Asserted("pCache->pVB[0] != NULL && pCache->pVB[1] != NULL"), shaders);
        if (alt) eDynamicVertCache::Unlock(eDynamicVertCache::CACHE_ALT, handle);
        ASSERT_NE(eDynamicVertCache::Lock(eDynamicVertCache::CACHE_MAIN, 4, &handle), nullptr);
        int32_t second = -1;
        // A second Lock before the first is undone is refused, and its handle becomes 0.
        EXPECT_EQ(eDynamicVertCache::Lock(eDynamicVertCache::CACHE_MAIN, 4, &second), nullptr);
        EXPECT_EQ(second, 0);
        EXPECT_TRUE(log.Asserted("!pCache->bLocked", MISMATCH));
        eDynamicVertCache::Unlock(eDynamicVertCache::CACHE_MAIN, handle);
        // The cache was unlocked a line earlier, so this one has nothing to undo. Both mismatches
        // share a message, and the expression text tells them apart.
        eDynamicVertCache::UnlockRange(eDynamicVertCache::CACHE_MAIN);
        EXPECT_TRUE(log.Asserted("s_cache[cache].bLocked", MISMATCH));
        Stop();
    }
}

TEST_F(PrimBuilder, ConfiguredCountsAreBounded) {
    const struct {
        int32_t cache, stream;
        int32_t capacity, vertices;
        bool cacheWarned, streamWarned;
    } rows[] = {
        {70000, 100000, 65535, 100000, true, false},
        {0, -5, 20000, 524288, true, true},
        {300, 1000, 300, 1000, false, false},
    };
    for (const auto& row : rows) {
        // The object is not passed to Start, but it has to exist and be filled in before it,
        // because the sizes are settled there. The log is opened earlier as well, to catch the
        // warnings.
        eConfigBase config;
        config.m_nVertexCacheCount = row.cache;
        config.m_nDynamicVertexCount = row.stream;
        cLogCapture log;
        Start();
        EXPECT_EQ(eDynamicVertCache::GetCapacity(), row.capacity);
        EXPECT_EQ(eVertexBuffer::GetStream(0).nCapacity, row.vertices);
        EXPECT_EQ(log.Contains("Vertex cache count", LOG_WARNING), row.cacheWarned);
        EXPECT_EQ(log.Contains("Dynamic vertex count", LOG_WARNING), row.streamWarned);
        Stop();
    }
}

TEST_F(PrimBuilder, BuiltVerticesAndTheirDraws) {
    StartLogged();
    std::fill(std::begin(eVideo::s_nStats), std::end(eVideo::s_nStats), 0);  // the draws of the tests before
    cLogCapture log;
    ePrimBuilder quads;
    ASSERT_TRUE(quads.BeginQuads(1));
    quads.AddQuadVertex0(mVector3(1, 2, 3), mColor(0xFF102030u), mVector2(0.25f, 0.5f));
    quads.AddQuadVertex1(mVector3(4, 5, 6), mColor(0x80FFFFFFu), mVector2(1, 0));
    quads.AddQuadVertex2(mVector3(7, 8, 9), mColor(0u), mVector2(0, 1));
    quads.AddQuadVertex3(mVector3(-1, -2, -3), mColor(1u), mVector2(2, 3));
    // The quad is still open, so starting lines on the same builder must fail without disturbing
    // the vertices already written, which are checked below.
    EXPECT_FALSE(quads.BeginLines(1));
    EXPECT_TRUE(log.Asserted("m_pCurPos == NULL"));
    ePrimBatch batch;
    quads.End(&batch);
    quads.Draw();
    // One quad is drawn as an indexed list (type 4) of 4 vertices and 2 triangles, starting at
    // vertex 0.
    EXPECT_TRUE(LogHas("DrawIndexedPrimitive(4, 0, 0, 4, 0, 2)"));
    std::vector<Vertex> v = Vertices(0, 4);
    ExpectVertex(v[0], 1, 2, 3, 0xFF102030u, 0.25f, 0.5f);
    ExpectVertex(v[3], -1, -2, -3, 1u, 2, 3);
    EXPECT_EQ(eVideo::s_nStats[eVideo::STAT_DYNAMIC_TRIANGLES], 2);

    ePrimBuilder fan;
    ASSERT_TRUE(fan.BeginFan(3));
    // A fan of 3 triangles needs 5 vertices. It follows the quad's 4, so its draw starts at vertex
    // 4 and the stream position ends at 9.
    for (int i = 0; i < 5; ++i) fan.AddVertex(mVector3(0, 0, 0), mColor(0u), mVector2(0, 0));
    fan.End();
    fan.Draw();
    EXPECT_TRUE(LogHas("DrawPrimitive(6, 4, 3)"));
    EXPECT_EQ(eVertexBuffer::GetStream(0).nPosition, 9);

    ePrimBuilder again(batch);
    EXPECT_TRUE(again.IsValid());
    again.Draw();
    // The quad and its repeat make 2. The fan is not counted, since it goes through DrawPrimitive.
    EXPECT_EQ(PlatD3D9CountCalls(Device(), "DrawIndexedPrimitive"), 2u);
    EndFrame();
    // The record belongs to the frame that has just ended, so building from it asserts and gives
    // an invalid builder.
    ePrimBuilder old(batch);
    EXPECT_TRUE(log.Asserted("IsHandleValid( handle )"));
    EXPECT_FALSE(old.IsValid());

    // A reservation the stream cannot hold fails and draws nothing.
    ePrimBuilder huge;
    // 20000 quads ask for 80000 vertices. The unchanged call count afterwards shows that Draw does
    // nothing after a failed Begin.
    EXPECT_FALSE(huge.BeginQuads(20000));
    huge.Draw();
    EXPECT_EQ(PlatD3D9CountCalls(Device(), "DrawIndexedPrimitive"), 2u);
}

// Past vertex 65,535 a batch record still names its own vertices.
TEST_F(PrimBuilder, BatchesBeyondSixteenBitsRedrawTheirVertices) {
    eConfigBase config;
    config.m_nDynamicVertexCount = 200000;
    StartLogged();
    int32_t first = 0;
    // Moves the stream position past the 16-bit range without drawing. Cut to 16 bits, 70000 would
    // turn into 4464 and the redraw would pick other vertices.
    ASSERT_NE(eVertexBuffer::Lock(0, 70000, &first), nullptr);
    eVertexBuffer::Unlock(0);
    ePrimBuilder builder;
    ASSERT_TRUE(builder.BeginTriangles(1));
    for (int i = 0; i < 3; ++i) builder.AddVertex(mVector3(0, 0, 0), mColor(0u), mVector2(0, 0));
    ePrimBatch batch;
    builder.End(&batch);
    EXPECT_EQ(batch.nFirst, 70000);
    // Draws through a builder made from the record, so the logged start vertex comes from the
    // batch and not from the original builder.
    ePrimBuilder(batch).Draw();
    EXPECT_TRUE(LogHas("DrawPrimitive(4, 70000, 1)"));
}

TEST_F(PrimBuilder, ScreenQuadsAndRects) {
    for (const char* options : {"", "/ffp"}) {
        SCOPED_TRACE(options);
        StartLogged(options);
        eVideoPlatform::DrawQuad(mVector2(0.1f, 0.2f), mVector2(0.3f, 0.4f), mVector2(0, 0.5f),
                                 mVector2(1, 0.75f), mColor(0xFFFFFFFFu));
        std::vector<Vertex> v = Vertices(0, 4);
        // Screen y is stored in z, and y stays 0. The corners run down the left edge and then down
        // the right one.
        ExpectVertex(v[0], 0.1f, 0, 0.2f, 0xFFFFFFFFu, 0, 0.5f);
        ExpectVertex(v[1], 0.1f, 0, 0.4f, 0xFFFFFFFFu, 0, 0.75f);
        ExpectVertex(v[2], 0.3f, 0, 0.2f, 0xFFFFFFFFu, 1, 0.5f);
        ExpectVertex(v[3], 0.3f, 0, 0.4f, 0xFFFFFFFFu, 1, 0.75f);
        DWORD cull = 0;
        Device()->GetRenderState(D3DRS_CULLMODE, &cull);
        EXPECT_EQ(cull, DWORD(D3DCULL_NONE));
        if (options[0] == '\0') {
            // c0 to c3 take the transposed view-projection: (x, 0, y) lands at clip (2x - 1, 2y - 1).
            float c[16];
            Device()->GetVertexShaderConstantF(0, c, 4);
            // The y terms c[1] and c[5] are left out because y is 0. The point (0.25, 0.5) must
            // land at (2 * 0.25 - 1, 2 * 0.5 - 1), which is (-0.5, 0).
            float clipX = c[0] * 0.25f + c[2] * 0.5f + c[3], clipY = c[4] * 0.25f + c[6] * 0.5f + c[7];
            EXPECT_NEAR(clipX, -0.5f, 1e-5f);
            EXPECT_NEAR(clipY, 0.0f, 1e-5f);
        } else {
            EXPECT_EQ(Calls("SetTransform"), 3u);
        }
        eVideoPlatform::DrawScreenRect(10, 20, 30, 40, mVector4(0.1f, 0.2f, 0.3f, 0.4f), mColor(0x11223344u));
        // The quad above took vertices 0 to 3, so the rectangle starts at 4.
        v = Vertices(4, 4);
        // Here the corners run along the top edge first, unlike DrawQuad. The second texture
        // coordinate is turned over: the top at y = 20 takes 0.4 and the bottom takes 0.2.
        ExpectVertex(v[0], 10, 0, 20, 0x11223344u, 0.1f, 0.4f);
        ExpectVertex(v[1], 30, 0, 20, 0x11223344u, 0.3f, 0.4f);
        ExpectVertex(v[2], 10, 0, 40, 0x11223344u, 0.1f, 0.2f);
        ExpectVertex(v[3], 30, 0, 40, 0x11223344u, 0.3f, 0.2f);
        // Stopping puts the stream back to its start for the next option, whose first quad is
        // again read from vertex 0.
        Stop();
    }
}

}  // namespace
