// Vertex buffers, the quad index buffer, the counted draws and the shader registries over the null
// backend; the device calls are read from the stand-in's call log.
#include "eengine/erender/evertexbuffer_pc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/logcapture.h"
#include "d3d9/d3d9.h"
#include "eengine/erender/epassthroughshader_pc.h"
#include "eengine/erender/epixelshader_pc.h"
#include "eengine/erender/evertexshader_pc.h"
#include "eengine/erender/evideo.h"
#include "videotestkit.h"

namespace {

// The counters in eVideo::s_nStats are static and outlast a device, so a test that checks totals
// calls ClearStats after start-up and before its first draw; otherwise earlier draws would be
// added to its sums.
class VertexBuffer : public cVideoTest {
protected:
    void ClearStats() {
        for (int32_t& stat : eVideo::s_nStats) stat = 0;
    }
};

TEST_F(VertexBuffer, QuadIndicesAndDrawsWithTheirStatistics) {
    StartLogged();
    const eVertexBuffer::Stream& s = eVertexBuffer::GetStream(0);
    EXPECT_EQ(s.nStride, 24);
    EXPECT_EQ(s.nCapacity, eVertexBuffer::DEFAULT_VERTICES);
    EXPECT_EQ(s.nFVF, 0u);
    ClearStats();
    // The draw calls take no stream argument and use the current one, so SetStream must come
    // first.
    eVertexBuffer::SetStream(0);
    // The arguments are the first vertex, the number of quads and the flag for static geometry. A
    // quad has 4 vertices and 2 triangles, so 3 quads from vertex 5 become base 5, 12 vertices and
    // 6 triangles.
    eVertexBuffer::DrawQuads(5, 3, false);
    EXPECT_TRUE(LogHas("DrawIndexedPrimitive(4, 5, 0, 12, 0, 6)"));
    // More quads than the index buffer holds go in draws of 2,048, the base moving by 8,192.
    eVertexBuffer::DrawQuads(100, 5000, true);
    EXPECT_TRUE(LogHas("DrawIndexedPrimitive(4, 100, 0, 8192, 0, 4096)"));
    EXPECT_TRUE(LogHas("DrawIndexedPrimitive(4, 8292, 0, 8192, 0, 4096)"));
    // 5000 quads split into 2048 + 2048 + 904. The last draw has 904 * 4 = 3616 vertices and 904 *
    // 2 = 1808 triangles, and its base is 100 + 2 * 8192 = 16484.
    EXPECT_TRUE(LogHas("DrawIndexedPrimitive(4, 16484, 0, 3616, 0, 1808)"));
    eVertexBuffer::DrawTriangles(3, 4, true);
    EXPECT_TRUE(LogHas("DrawPrimitive(4, 3, 4)"));
    eVertexBuffer::DrawStrip(0, 6, false);
    // Strips and fans take a vertex count, while the device wants primitives: n vertices make n -
    // 2 triangles, so 6 give 4 here and the fan's 5 give 3. DrawTriangles and DrawLines take the
    // primitive count itself.
    EXPECT_TRUE(LogHas("DrawPrimitive(5, 0, 4)"));
    eVertexBuffer::DrawFan(10, 5, false);
    EXPECT_TRUE(LogHas("DrawPrimitive(6, 10, 3)"));
    eVertexBuffer::DrawLines(2, 7);
    EXPECT_TRUE(LogHas("DrawPrimitive(2, 2, 7)"));
    const int32_t* st = eVideo::s_nStats;
    // The last argument of a draw chooses the counter. The static draws are the 5000 quads (10000
    // triangles) and the 4 plain triangles; the dynamic ones are 6 from quads, 4 from the strip
    // and 3 from the fan. Lines have their own counter, but their 14 vertices join the common
    // vertex sum.
    EXPECT_EQ(st[eVideo::STAT_STATIC_TRIANGLES], 10000 + 4);
    EXPECT_EQ(st[eVideo::STAT_DYNAMIC_TRIANGLES], 6 + 4 + 3);
    EXPECT_EQ(st[eVideo::STAT_LINES], 7);
    EXPECT_EQ(st[eVideo::STAT_VERTICES], 12 + 20000 + 12 + 6 + 5 + 14);

    IDirect3DIndexBuffer9* indices = nullptr;
    // GetIndices adds a reference, which the Release below gives back. The bytes stay readable
    // after it because eVertexBuffer still holds the buffer.
    ASSERT_EQ(Device()->GetIndices(&indices), D3D_OK);
    ASSERT_EQ(indices, eVertexBuffer::GetQuadIndexBuffer());
    D3DINDEXBUFFER_DESC desc;
    indices->GetDesc(&desc);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    UINT size = 0;
    const auto* bytes = static_cast<const uint16_t*>(PlatD3D9GetBufferBytes(indices, &size));
    indices->Release();
    // 2048 quads * 6 indices * 2 bytes = 24576. The size is asserted before the loop so that a
    // smaller buffer is not read past its end.
    ASSERT_EQ(size, 24576u);
    int wrong = 0;
    for (int k = 0; k < 2048; ++k) {
        // The two triangles share the edge between corners 1 and 2, and the second starts from
        // corner 3 to keep the same winding. Quad 1 gives 4, 5, 6, 7, 6, 5; the highest index is 4
        // * 2047 + 3 = 8191, which fits in 16 bits.
        const int expected[6] = {4 * k, 4 * k + 1, 4 * k + 2, 4 * k + 3, 4 * k + 2, 4 * k + 1};
        for (int i = 0; i < 6; ++i) wrong += bytes[6 * k + i] != expected[i];
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(VertexBuffer, LocksAppendWrapAtTheEndAndRefuseWhatCannotFit) {
    StartLogged("/ffp");
    // With /ffp the stream carries a vertex format code, where the shader path in the test above
    // leaves it 0.
    EXPECT_EQ(eVertexBuffer::GetStream(0).nFVF, 0x142u);
    int32_t first = -1;
    ASSERT_NE(eVertexBuffer::Lock(0, 1000, &first), nullptr);
    EXPECT_EQ(first, 0);
    eVertexBuffer::Unlock(0);
    void* data = eVertexBuffer::Lock(0, 64535, &first);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(first, 1000);
    std::memset(data, 0x5A, 24);
    eVertexBuffer::Unlock(0);
    // Offsets and sizes are in bytes at 24 per vertex: 1000 * 24 = 24000 and 64535 * 24 = 1548840.
    // Flag 0x1000 is D3DLOCK_NOOVERWRITE, a promise not to touch the vertices already written, and
    // 0x2000 below is D3DLOCK_DISCARD.
    EXPECT_TRUE(LogHas("Lock(24000, 1548840, 0x1000)"));
    // Ending exactly at the capacity wraps to 0 with a discard.
    ASSERT_NE(eVertexBuffer::Lock(0, 1, &first), nullptr);
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(LogHas("Lock(0, 24, 0x2000)"));
    eVertexBuffer::Unlock(0);
    EXPECT_EQ(eVertexBuffer::GetStream(0).nPosition, 1);
    // More than the stream holds: nothing locked, the position kept.
    EXPECT_EQ(eVertexBuffer::Lock(0, 65537, &first), nullptr);
    EXPECT_EQ(eVertexBuffer::GetStream(0).nPosition, 1);
    // A refused lock leaves the count at 0, so a caller that gets null must not call Unlock.
    EXPECT_EQ(eVertexBuffer::s_nLockCount[0], 0);
    // The end of frame starts the stream over on fresh memory: the next lock discards, and uploads
    // only its own range, never the whole buffer.
    eVideo::EndFrame(cTime());
    EXPECT_EQ(eVertexBuffer::GetStream(0).nPosition, 0);
    // In Direct3D 9 a lock with offset 0 and size 0 covers the whole buffer; the end of frame must
    // only rewind the position and leave the discard to the next lock.
    EXPECT_FALSE(LogHas("Lock(0, 0, 0x2000)"));
    ASSERT_NE(eVertexBuffer::Lock(0, 4, &first), nullptr);
    eVertexBuffer::Unlock(0);
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(LogHas("Lock(0, 96, 0x2000)"));
    ASSERT_NE(eVertexBuffer::Lock(0, 4, &first), nullptr);
    eVertexBuffer::Unlock(0);
    EXPECT_TRUE(LogHas("Lock(96, 96, 0x1000)"));
}

// Over the OpenGL backend: each frame hands the driver the vertices it wrote into the dynamic
// stream, however large the stream is.
class VertexBufferUploads : public VertexBuffer {
protected:
    void SetUp() override {
        VertexBuffer::SetUp();
        // The backend has to be chosen before Start creates the device, so it is set here and not
        // in the test body.
        PlatD3D9SetBackend("gl");
    }
};

TEST_F(VertexBufferUploads, AFrameUploadsTheVerticesItWrote) {
    Start("/ffp");
    // The output names the backend really in use, so a machine without an OpenGL context skips
    // here instead of failing on the upload counts.
    if (PlatD3D9GetOutput(Device()).backend != "gl") GTEST_SKIP() << "no OpenGL context here";
    const eVertexBuffer::Stream& stream = eVertexBuffer::GetStream(0);
    // Frame 0 gives the stream its storage in the driver, whole.
    for (int frame = 0; frame <= 3; ++frame) {
        eVideo::EndFrame(cTime());
        // The upload counter runs on from frame to frame, so the test compares differences. At 24
        // bytes a vertex, frames 1, 2 and 3 write 6, 9 and 12 vertices and must upload 144, 216
        // and 288 bytes.
        const uint64_t before = PlatD3D9GetUploadedBytes(Device());
        ASSERT_EQ(Device()->BeginScene(), D3D_OK);
        const int vertices = 3 * (frame + 1);
        int32_t first = -1;
        void* data = eVertexBuffer::Lock(0, vertices, &first);
        ASSERT_NE(data, nullptr);
        std::memset(data, 0, static_cast<size_t>(vertices) * stream.nStride);
        eVertexBuffer::Unlock(0);
        eVertexBuffer::SetStream(0);
        eVertexBuffer::DrawTriangles(first, frame + 1, false);
        ASSERT_EQ(Device()->EndScene(), D3D_OK);
        if (frame > 0) {
            EXPECT_EQ(PlatD3D9GetUploadedBytes(Device()) - before, uint64_t(vertices) * stream.nStride)
                << "frame " << frame;
        }
    }
}

TEST_F(VertexBuffer, MisuseTripsItsAssertions) {
    Start();
    cLogCapture log;
    eVertexBuffer::SetStream(0);
    int32_t first = 0;
    ASSERT_NE(eVertexBuffer::Lock(0, 4, &first), nullptr);
    // Drawing from a stream that is still locked trips the check. The first Unlock below balances
    // the lock, and the second has nothing left to release.
    eVertexBuffer::DrawTriangles(first, 1, false);
    EXPECT_TRUE(log.Asserted("s_nLockCount[s_curStream] == 0"));
    eVertexBuffer::Unlock(0);
    eVertexBuffer::Unlock(0);
    EXPECT_TRUE(log.Asserted("s_nLockCount[stream] > 0"));
    eVertexBuffer::DrawStrip(0, 2, false);
    EXPECT_TRUE(log.Asserted("nVerts > 2"));
    // The armed failure hits the next device lock. Lock then returns null and the count stays 0,
    // just as when the request is too large.
    PlatD3D9FailNext("Lock", D3DERR_INVALIDCALL);
    EXPECT_EQ(eVertexBuffer::Lock(0, 4, &first), nullptr);
    EXPECT_TRUE(log.Asserted("pVertexData != NULL"));
    EXPECT_EQ(eVertexBuffer::s_nLockCount[0], 0);
    Stop();
    eVertexBuffer::SetStream(0);
    EXPECT_TRUE(log.Asserted("s.pVB != NULL"));
}

TEST_F(VertexBuffer, ShaderBindingsCountSwitchesOncePerFrame) {
    // The nodes exist without a device, so the pointers can be taken before Start and still be
    // read after Stop. Start fills in their device objects and Stop clears them.
    eVertexShader* node = ePassThroughShader::GetVertexShader();
    ePixelShader* pixel = ePassThroughShader::GetPixelShader();
    for (const char* options : {"", "/ffp"}) {
        SCOPED_TRACE(options);
        bool shaders = options[0] == '\0';
        Start(options);
        EXPECT_EQ(node->pShader != nullptr, shaders);
        EXPECT_NE(node->pDecl, nullptr);
        EXPECT_EQ(pixel->pShader != nullptr, shaders);
        eVideo::s_nStats[eVideo::STAT_SHADER_SWITCHES] = 0;
        eVertexShader::Set(nullptr, node);
        eVertexShader::Set(nullptr, node);
        // Setting the bound node again does nothing. The fixed-function path counts the switch and
        // sets the declaration too, but makes no shader call.
        EXPECT_EQ(eVideo::s_nStats[eVideo::STAT_SHADER_SWITCHES], 1);
        EXPECT_EQ(Calls("SetVertexDeclaration"), 1u);
        EXPECT_EQ(Calls("SetVertexShader"), shaders ? 1u : 0u);
        ePixelShader::Set(pixel);
        ePixelShader::Set(pixel);
        EXPECT_EQ(Calls("SetPixelShader"), shaders ? 1u : 0u);
        eVideo::EndFrame(cTime());
        EXPECT_EQ(eVertexShader::GetCurrent(), nullptr);
        eVertexShader::Set(nullptr, node);
        // EndFrame zeroes the statistics and forgets the current shader, so binding the same node
        // counts as the first switch of a new frame and reaches the device a second time.
        EXPECT_EQ(eVideo::s_nStats[eVideo::STAT_SHADER_SWITCHES], 1);
        EXPECT_EQ(Calls("SetVertexDeclaration"), 2u);
        Stop();
        EXPECT_EQ(node->pDecl, nullptr);
    }
}

// Each declaration the formats name is accepted by the device, on both paths.
TEST_F(VertexBuffer, EveryFormatHasBothDeclarations) {
    Start();
    for (int format = 0; format < eVertexShader::NUM_FORMATS; ++format) {
        for (bool shaderPath : {true, false}) {
            const D3DVERTEXELEMENT9* elements = eVertexShader::GetDeclaration(format, shaderPath);
            ASSERT_NE(elements, nullptr);
            IDirect3DVertexDeclaration9* declaration = nullptr;
            ASSERT_EQ(Device()->CreateVertexDeclaration(elements, &declaration), D3D_OK) << format;
            declaration->Release();
        }
    }
    EXPECT_EQ(eVertexShader::GetDeclaration(1, true)[0].Type, D3DDECLTYPE_SHORT4);
    EXPECT_EQ(eVertexShader::GetDeclaration(1, false)[2].Offset, 24);
    EXPECT_EQ(eVertexShader::GetDeclaration(3, true)[1].Stream, 1);
    // The loop above requires a declaration for each format below NUM_FORMATS; an index past them
    // yields null.
    EXPECT_EQ(eVertexShader::GetDeclaration(4, true), nullptr);
}

// The engine's start-up builds the registrations in their order.
TEST(VideoRegistrations, RingOrder) {
    std::string names;
    eIVideoRegisterInit* head = eIVideoRegisterInit::GetHead();
    eIVideoRegisterInit* node = head;
    // The registrations form a ring with no null end, so the walk visits the head first and stops
    // on coming back to it.
    do {
        std::string name = node->GetName();
        // Only names ending in "Init" are compared, which leaves out registrations such as
        // one-letter test ones. The length check must come first: for a shorter name size() - 4
        // would wrap round and compare would throw.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, "Init") == 0) {
            names += name + " ";
        }
        node = node->GetNext();
    } while (node != head);
    EXPECT_EQ(names,
              "eDynamicVertCacheInit eHeightmapTemplateDataInit ePixelShaderInit eRenderTargetInit "
              "eVertexBufferInit "
              "eVertexShaderInit ");
}

using VertexBufferDeath = cVideoTest;

// Creation failures end the process with exit code 1 and their message.
TEST_F(VertexBufferDeath, CreationFailuresAreFatal) {
    const struct {
        const char* method;
        const char* message;
        // How many calls in a row must fail. Index buffers need 2: the first failure is used up by
        // the heightmap strip and the second reaches the quad index buffer.
        int failures = 1;
    } rows[] = {
        {"CreateVertexBuffer", "Failed to create vertex buffer!"},
        // The heightmaps' shared strip is made first, and its failure only asserts.
        {"CreateIndexBuffer", "Unable to create index buffer!", 2},
        {"CreateVertexShader", "Failed to create vertex shader!"},
        {"CreateVertexDeclaration", "Failed to create vertex declaration!"},
        {"CreatePixelShader", "Failed to create pixel shader!"},
    };
    for (const auto& row : rows) {
        // The statement runs in a child process, so neither the armed failures nor the
        // half-started video layer carry over to the next row.
        EXPECT_EXIT(
            {
                for (int i = 0; i < row.failures; ++i) PlatD3D9FailNext(row.method, E_OUTOFMEMORY);
                Start();
            },
            ::testing::ExitedWithCode(1), row.message);
    }
}

}  // namespace
