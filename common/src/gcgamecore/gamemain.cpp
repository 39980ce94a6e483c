#include "gcgamecore/gamemain.h"

#include <climits>
#include <cmath>

#include "ccore/ccore.h"
#include "ccore/cfile.h"
#include "ccore/cfilesystem.h"
#include "ccore/cfixedstring.h"
#include "ccore/clog.h"
#include "ccore/coption.h"
#include "ccore/cstaticmempool.h"
#include "d3d9/d3d9.h"
#include "d3d9/d3d9plat.h"
#include "eengine/epassthroughshader_pc.h"
#include "eengine/epixelshader_pc.h"
#include "eengine/eroomgeomlink.h"
#include "eengine/eroomvolumelink.h"
#include "eengine/etexturemap.h"
#include "eengine/etexturemapdata.h"
#include "eengine/evertexshader_pc.h"
#include "eengine/evideo.h"
#include "eengine/evideo_pc.h"
#include "mmath/mcolor.h"
#include "mmath/mvector2.h"
#include "win32/winwindow.h"

namespace {

constexpr uint32_t PLACEHOLDER_CLEAR_COLOR = 0xFF203860u;
constexpr float SWEEP_SECONDS = 4.0f;
constexpr float QUAD_WIDTH = 0.25f;

// A white quad a quarter of the screen wide that crosses it from left to right every 4 s of video
// time, drawn with the pass-through shaders or the unlit fixed-function set-up.
void DrawSweepingQuad() {
    if (eVideoPlatform::HasVertexShaders()) {
        eVertexShader::Set(nullptr, ePassThroughShader::GetVertexShader());
        ePixelShader::Set(ePassThroughShader::GetPixelShader());
    } else {
        eVideoPlatform::SetUnlit(mColor(0xFFFFFFFFu), mColor(0xFF000000u));
        IDirect3DDevice9* device = eVideoPlatform::GetDevice();
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }
    float phase = std::fmod(eVideo::GetVideoTime().GetSeconds(), SWEEP_SECONDS) / SWEEP_SECONDS;
    float x0 = phase * (1.0f - QUAD_WIDTH);
    eVideoPlatform::DrawQuad(mVector2(x0, 0.25f), mVector2(x0 + QUAD_WIDTH, 0.75f), mVector2(0.0f, 0.0f),
                             mVector2(1.0f, 1.0f), mColor(0xFFFFFFFFu));
}

// TODO(game and maps): the game's data replaces the program's default content, the demo texture
// maps, loaded after video and held until shutdown.
class cDefaultContent {
public:
    static constexpr int NUM_TEXTURE_MAPS = 2;

    cDefaultContent() : m_pool("Default Content", cHostBudget(0x4000), 0) {}
    ~cDefaultContent() {
        for (eTextureMap& map : m_maps) map.ReleasePlatformData();
    }
    // Each map is read from the data root ("Textures/<name>.txr", the pack first) and logged with its
    // size and level count; a missing one is logged and left empty.
    void Load() {
        static const char* const s_names[NUM_TEXTURE_MAPS] = {"DemoChecker", "DemoGradient"};
        for (int i = 0; i < NUM_TEXTURE_MAPS; ++i) LoadMap(m_maps[i], s_names[i]);
    }

private:
    void LoadMap(eTextureMap& map, const char* name) {
        cFixedString path;
        path.Format("%s/%s/%s.%s", cFileSystem::GetDataRoot(), eTexture::TYPE_DIRECTORY, name,
                    eTexture::TYPE_EXTENSION);
        cFile file;
        if (!file.Open(path.c_str()) || !map.Read(file, &m_pool)) {
            cLogWarning("Texture map [%s]: not loaded from [%s]", name, path.c_str());
            return;
        }
        const eTextureMapData* data = map.GetData();
        const unsigned levels = data && data->pD3DTexture ? data->pD3DTexture->GetLevelCount() : 0;
        cLogInfo("Texture map [%s]: %d x %d, level count %u", map.GetName(), map.m_nWidth, map.m_nHeight,
                 levels);
    }

    cStaticMemPool m_pool;
    eTextureMap m_maps[NUM_TEXTURE_MAPS];
};

bool StartUp(const char* commandLine, HICON icon) {
    // TODO(game and maps): the game configuration and the language come between the core and video,
    // and COM, audio, input, save storage, the network and physics after video, each only when all
    // before it succeeded.
    if (!cCore::Init(commandLine)) return false;
    if (!eVideoPlatform::Init(icon, cCore::WndProc)) return false;
    // The rooms' link pools live as long as the engine.
    eRoomGeomLink::InitPool();
    eRoomVolumeLink::InitPool();
    return true;
}

void ShutDown() {
    // TODO(game and maps): physics, network, COM, input and audio shut down here first, and the
    // language and the game configuration after video, in that order.
    eRoomVolumeLink::ReleasePool();
    eRoomGeomLink::ReleasePool();
    eVideoPlatform::Shutdown();
    cCore::Shutdown();
}

// TODO(game and maps): gcGame::MainLoop replaces this placeholder: cleared frames at the present's
// cadence, each with the sweeping quad, until the window closes or the "frames" option's count is
// reached. False when the run failed: a "frames" value that is no count, or frames that were to be
// dumped and could not be.
bool PlaceholderLoop() {
    cFixedString value;
    // A folder on disk: its name keeps the case it was typed in.
    const bool dump = cCore::GetOptionAsTyped("framedump", &value) && value.GetLength() > 0;
    if (dump) PlatD3D9SetFrameDump(value.c_str());
    int frames = -1;
    // An endless run is no stand-in for a count that could not be read.
    if (cCore::GetOptionInt("frames", 0, INT_MAX, &frames) == cCore::OPTION_INVALID) return false;
    for (int frame = 0; frames < 0 || frame < frames; ++frame) {
        if (!cCore::PumpMessages()) break;
        eVideoPlatform::BeginScene();
        eVideoPlatform::Clear(true, true, PLACEHOLDER_CLEAR_COLOR, 1.0f, nullptr);
        DrawSweepingQuad();
        eVideoPlatform::EndScene();
        eVideoPlatform::Present();
    }
    return !PlatD3D9FrameDumpFailed();
}

}  // namespace

bool GameMain(HINSTANCE, LPSTR commandLine, HICON icon) {
    bool ok = StartUp(commandLine, icon);
    if (ok) {
        cDefaultContent content;
        content.Load();
        ok = PlaceholderLoop();
    }
    ShutDown();
    DestroyWindow(cCore::GetWindow());
    return ok;
}
