// Fuzz target: render-target, virtual-texture and texture-filter records over hostile bytes, the
// render targets' surfaces going into the Direct3D 9 stand-in's null device. The input's first byte
// chooses the reader (low three bits, modulo six), a dishonest block end (bit 3, WriteFuzzRecordFile)
// and the outer block's version (bits 4 to 6); the rest is the block's content, and a trailer block
// follows it. Invariants: no read outside the
// file, only the versions each reader takes succeed, the next block still reads, a filtered
// texture holds only texture filters, and a target's texture never exceeds the device's largest.
// Runs in CI: 2000

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "ccore/ccore.h"
#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/cguid.h"
#include "ccore/clog.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "d3d9/d3d9.h"
#include "d3d9/d3d9plat.h"
#include "eengine/erender/eblurfilter.h"
#include "eengine/erender/efilteredtexture.h"
#include "eengine/erender/eframebuffertexture.h"
#include "eengine/erender/ereflectiontexture.h"
#include "eengine/erender/erendertarget.h"
#include "eengine/erender/eshadowvolumetexture.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "fuzzinput.h"
#include "win32/windows.h"

namespace {

constexpr uint32_t TRAILER = 0x7EA11E57;

void Quiet(uint32_t, int, const char*) {}

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("rendertarget", "target.txr");
    return s_path;
}

bool SetUp() {
    cLogSetOutput(Quiet);
    cCoreRegisterTypes();
    eRenderTarget::Type();
    eFilteredTexture::Type();
    eFrameBufferTexture::Type();
    eReflectionTexture::Type();
    eShadowVolumeTexture::Type();
    eBlurFilter::Type();
    PlatD3D9SetBackend("null");
    // Small textures keep each run quick (larger sizes take the same refusal); the video layer's own
    // 640 x 480 stenciling target must still fit.
    D3DCAPS9 caps;
    PlatD3D9GetDefaultCaps(&caps);
    caps.MaxTextureWidth = caps.MaxTextureHeight = 640;
    PlatD3D9SetCaps(&caps);
    cCore::SetCommandLine("/width 64 /height 48");
    return eVideoPlatform::Init(nullptr, DefWindowProcA);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bVideo = SetUp();
    Check(s_bVideo);
    if (size < 1 || size > 0x10000) return 0;
    const int reader = (data[0] & 7) % 6;
    const uint32_t version = (data[0] >> 4) & 7;
    bool written = false;
    const bool honest = WriteFuzzRecordFile(ScratchPath(), data, size, version, TRAILER, &written);
    Check(written);

    static cStaticMemPool s_pool("FuzzRenderTarget", 0x20000, 0);
    static cStaticMemPool s_videoPool("FuzzRenderTargetVideo", 0x4000, 0);
    s_pool.AddChild(cGUID(eVideo::VIDEO_POOL_ID_FIRST, eVideo::VIDEO_POOL_ID_SECOND), &s_videoPool);
    cFile in;
    Check(in.Open(ScratchPath().c_str()));
    bool ok = false;
    if (reader == 0) {
        auto* target =
            new (s_pool.GetAllocator()->Alloc(sizeof(eRenderTarget), 16, "fuzz", __LINE__)) eRenderTarget;
        ok = target->Read(in, &s_pool);
        Check(!ok || (version >= 1 && version <= 3));
        if (IDirect3DTexture9* texture = target->GetD3DTexture()) {
            D3DSURFACE_DESC desc{};
            texture->GetLevelDesc(0, &desc);
            Check(desc.Width <= 640 && desc.Height <= 640);
        }
        delete target;
    } else if (reader == 1) {
        auto* texture = new (s_pool.GetAllocator()->Alloc(sizeof(eFilteredTexture), 16, "fuzz", __LINE__))
            eFilteredTexture;
        ok = texture->Read(in, &s_pool);
        Check(!ok || version == 1);
        for (int i = 0; i < texture->m_filters.GetSize(); ++i)
            Check(!texture->m_filters[i] || texture->m_filters[i]->IsA(eTextureFilter::Type()));
        delete texture;
    } else if (reader == 2) {
        eFrameBufferTexture texture;
        ok = texture.Read(in, &s_pool);
        Check(!ok || version == 2);
    } else if (reader == 3) {
        eReflectionTexture texture;
        ok = texture.Read(in, &s_pool);
        Check(!ok || version == 1 || version == 2);
    } else if (reader == 4) {
        eShadowVolumeTexture texture;
        ok = texture.Read(in, &s_pool);
        Check(!ok || version == 1);
    } else {
        eBlurFilter blur;
        ok = blur.Read(in, &s_pool);
        Check(!ok || version == 3);
    }
    // Behind an honest end the block after the record reads whatever the record held.
    if (honest && !in.IsDamaged()) {
        cReadBlock trailer(in, 1, false);
        Check(trailer.ReadU32() == TRAILER);
        trailer.End();
    }
    in.Close(false);
    return 0;
}
