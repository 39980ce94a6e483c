// Fuzz target: the model materials' records (one-pass, two-pass, shadow fill, shadow volume,
// extruded shadow volume, silhouette, the model material set, then light emit, dynamic light,
// projected, reflection, refraction and projected dynamic) over hostile bytes, with their
// platform blocks and owned objects, then each preparation and a Begin, DrawMesh and End on the
// Direct3D 9 stand-in's null device, on the shader path. The input's first byte chooses the class
// (modulo thirteen); the rest follows the object-file header. Invariants: no read outside the file,
// modes within their ranges after a read, owned objects of their own class only, the state block
// built, and a material that draws as far as its shaders let it.
// Runs in CI: 1000

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ccore/ccore.h"
#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/cguid.h"
#include "ccore/clog.h"
#include "ccore/cstaticmempool.h"
#include "d3d9/d3d9plat.h"
#include "eengine/erender/edynamiclightmodelmtl.h"
#include "eengine/erender/eextrudedshadowvolumemodelmtl.h"
#include "eengine/erender/elightemitmodelmtl.h"
#include "eengine/erender/ematerialxboxsettings.h"
#include "eengine/erender/emodelmtl.h"
#include "eengine/erender/eonepassmodelmtl.h"
#include "eengine/erender/eperpixelglossmodelmtl.h"
#include "eengine/erender/eprojecteddynamicmtl.h"
#include "eengine/erender/eprojectedmodelmtl.h"
#include "eengine/erender/ereflectionmodelmtl.h"
#include "eengine/erender/erefractionmodelmtl.h"
#include "eengine/erender/eshadowfillmodelmtl.h"
#include "eengine/erender/eshadowvolumemodelmtl.h"
#include "eengine/erender/esilhouettemodelmtl.h"
#include "eengine/erender/etexcoordgen.h"
#include "eengine/erender/etwopassmodelmtl.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "fuzzinput.h"
#include "win32/windows.h"

// Declared outside the unnamed namespace on purpose: inside it, this would name a different
// function local to this file, and the call in SetUp would not link.
void eModelShadersRegister();

namespace {

void Quiet(uint32_t, int, const char*) {}

// Callers pass calls that do real work, such as writing and opening the file, so the condition
// must be evaluated in every build.
void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("modelmtl", "material.mtl");
    return s_path;
}

// Runs once, from a static in the entry point. A false result is kept there and aborts the run, so
// a device that fails to start cannot pass for inputs that found nothing.
bool SetUp() {
    cLogSetOutput(Quiet);
    cCoreRegisterTypes();
    // These calls are made for their effect alone; the returned types are dropped. They come
    // before any record is read.
    eTexCoordGen::Type();
    eModelMtlSet::Type();
    eOnePassModelMtl::Type();
    eTwoPassModelMtl::Type();
    eShadowFillModelMtl::Type();
    eShadowVolumeModelMtl::Type();
    eExtrudedShadowVolumeModelMtl::Type();
    eSilhouetteModelMtl::Type();
    eLightEmitModelMtl::Type();
    eDynamicLightModelMtl::Type();
    eProjectedModelMtl::Type();
    eProjectedDynamicMtl::Type();
    eReflectionModelMtl::Type();
    eRefractionModelMtl::Type();
    ePerPixelSpecularModelMtl::Type();
    // The shaders are registered, and the backend and command line set, before Init starts the
    // video layer.
    eModelShadersRegister();
    PlatD3D9SetBackend("null");
    cCore::SetCommandLine("/width 64 /height 48");
    if (!eVideoPlatform::Init(nullptr, DefWindowProcA)) return false;
    eVideo::SetCurrentViewport(eViewport{0, 0, 64, 48});
    return true;
}

// The link is made in a static's initializer, so AddChild runs once and before any caller sees the
// pool. The pool serves the whole run, so each input has to delete what it makes or later inputs
// run out of room.
cStaticMemPool& Pool() {
    static cStaticMemPool s_pool("FuzzModelMtl", 0x40000, 0);
    static cStaticMemPool s_videoPool("FuzzModelMtlVideo", 0x8000, 0);
    static bool s_bLinked =
        (s_pool.AddChild(cGUID(eVideo::VIDEO_POOL_ID_FIRST, eVideo::VIDEO_POOL_ID_SECOND), &s_videoPool),
         true);
    (void)s_bLinked;
    return s_pool;
}

// The object comes back even when the read fails, with ok telling the two apart; the caller owns
// it and must delete it either way.
template <class T>
T* Read(cFile& in, bool* ok) {
    T* material = FuzzMake<T>(Pool());
    *ok = material->Read(in, &Pool());
    return material;
}

// Begin, one mesh and End, as the draw bins and the model drawing run them.
void Draw(eModelMtl& material) {
    static eCamera s_camera;
    // Value-initialized, so each field not set below is zero.
    eDrawInfo info{};
    info.m_pCamera = &s_camera;
    info.m_fAlpha = 0.5f;
    info.m_nDepth = 12;
    eVideoPlatform::Lock(true);
    material.Begin(&s_camera, nullptr);
    material.DrawMesh(info, mMatrix4::Identity(), 1.0f / 128.0f,
                      eModelMtl::MESH_LOAD_TRANSFORMS | eModelMtl::MESH_PROJECTION, mColor(0xFF808080u));
    material.End();
    eVideoPlatform::Lock(false);
}

// Holds only for a record that read. The generator must exist exactly when the mode is
// TEXCOORD_GENERATED, so both a missing and a stray one abort. Owned objects may be null, but
// otherwise must be of the class their pointer promises.
void CheckOnePass(const eOnePassModelMtl& m) {
    Check(m.m_nTexCoordMode < eOnePassModelMtl::NUM_TEXCOORD_MODES);
    Check((m.m_pTexCoordGen != nullptr) == (m.m_nTexCoordMode == eOnePassModelMtl::TEXCOORD_GENERATED));
    Check(!m.m_pTexCoordGen || m.m_pTexCoordGen->IsA(eTexCoordGen::Type()));
    Check(!m.m_pXboxSettings || m.m_pXboxSettings->IsA(eMaterialXboxSettings::Type()));
}

void CheckTwoPass(const eTwoPassModelMtl& m) {
    Check(m.m_nTexCoordMode < eTwoPassModelMtl::NUM_TEXCOORD_MODES);
    Check(m.m_nCombineMode < eTwoPassModelMtl::NUM_COMBINE_MODES);
    // The blend mode follows from the combine mode: 2 for additive, 0 for each other mode.
    Check(m.m_nBlendMode == (m.m_nCombineMode == eTwoPassModelMtl::COMBINE_ADDITIVE ? 2 : 0));
}

void CheckViewTexture(const eViewTextureModelMtl& m) {
    Check(m.m_nBlendMode == (m.m_nCombineMode == eViewTextureModelMtl::COMBINE_ADDITIVE ? 2 : 0));
    // A coordinate mode past the range is allowed here, unlike in the checks above, but then there
    // must be no vertex shader; every mode within it must have one.
    Check((m.m_pVertexShader != nullptr) == (m.m_nTexCoordMode < eViewTextureModelMtl::NUM_TEXCOORD_MODES));
}

// This material takes its matrix and factors through SetupDraw, where Draw calls DrawMesh; Begin
// and End enclose it in the same way.
void DrawDynamic(eProjectedDynamicMtl& material) {
    static eCamera s_camera;
    eVideoPlatform::Lock(true);
    material.Begin(&s_camera, nullptr);
    material.SetupDraw(&s_camera, mMatrix4::Identity(), 2.0f, 0.5f);
    material.End();
    eVideoPlatform::Lock(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bVideo = SetUp();
    Check(s_bVideo);
    if (size < 1 || size > 0x10000) return 0;
    Check(WriteFuzzObjectFile(ScratchPath(), data + 1, size - 1));
    cFile in;
    Check(in.Open(ScratchPath().c_str()));
    // Starts false, and the set's case leaves it so.
    bool ok = false;
    eModelMtl* material = nullptr;
    // A first byte of 27 gives 1, the two-pass material. Cases 0 to 11 are listed, so default
    // stands for 12 alone, as with byte 25.
    switch (data[0] % 13) {
        case 0: {
            auto* m = Read<eOnePassModelMtl>(in, &ok);
            // The field checks apply only to a successful read; the state block is checked further
            // down in either case.
            if (ok) CheckOnePass(*m);
            material = m;
            break;
        }
        case 1: {
            auto* m = Read<eTwoPassModelMtl>(in, &ok);
            if (ok) CheckTwoPass(*m);
            material = m;
            break;
        }
        case 2:
            material = Read<eShadowFillModelMtl>(in, &ok);
            break;
        case 3:
            material = Read<eShadowVolumeModelMtl>(in, &ok);
            break;
        case 4:
            material = Read<eExtrudedShadowVolumeModelMtl>(in, &ok);
            break;
        case 5:
            material = Read<eSilhouetteModelMtl>(in, &ok);
            break;
        case 6: {
            // A set is no single material to draw: it is read and deleted here, and material stays
            // null so that the drawing below is skipped.
            eModelMtlSet* set = FuzzMake<eModelMtlSet>(Pool());
            set->Read(in, &Pool());
            delete set;
            break;
        }
        case 7: {
            auto* m = Read<eLightEmitModelMtl>(in, &ok);
            // Light emit shares the one-pass fields, so the same rules cover it.
            if (ok) CheckOnePass(*m);
            material = m;
            break;
        }
        case 8:
            material = Read<eDynamicLightModelMtl>(in, &ok);
            break;
        case 9:
            material = Read<eProjectedModelMtl>(in, &ok);
            break;
        case 10: {
            auto* m = Read<eReflectionModelMtl>(in, &ok);
            if (ok) CheckViewTexture(*m);
            material = m;
            break;
        }
        case 11: {
            auto* m = Read<eRefractionModelMtl>(in, &ok);
            // A material with Xbox settings is exempt from the view-texture rules. The class of
            // those settings is checked even after a failed read.
            if (ok && !m->m_pXboxSettings) CheckViewTexture(*m);
            Check(!m->m_pXboxSettings || m->m_pXboxSettings->IsA(eMaterialXboxSettings::Type()));
            material = m;
            break;
        }
        default: {
            auto* m = Read<eProjectedDynamicMtl>(in, &ok);
            // Checked, drawn and deleted within the case, since it needs DrawDynamic; material
            // stays null.
            Check(m->GetStateBlock() != nullptr);
            DrawDynamic(*m);
            delete m;
            break;
        }
    }
    // The file is closed before the draw, so a material must have taken all it needs from it by
    // now.
    in.Close(false);
    // Null for the set and the projected dynamic material, which their cases have already deleted.
    if (material) {
        // Here ok is not consulted: a material whose read failed must still have a state block and
        // get through a full Begin, DrawMesh and End.
        Check(material->GetStateBlock() != nullptr);
        Draw(*material);
        delete material;
    }
    return 0;
}
