// The model materials' shared PC part: the state block every model material applies, the per-mesh
// constants on both drawing paths, and the fixed-function stage helpers.
#include <algorithm>

#include "d3d9/d3d9.h"
#include "eengine/erender/emodelmtl.h"
#include "eengine/erender/estateblock_pc.h"
#include "eengine/erender/etexcoordgen.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/egeom.h"
#include "mmath/mmatrix44.h"

namespace {

// The key light's direction in world space; object space rotates it by the mesh's inverse rotation.
const mVector3 KEY_LIGHT(-0.57735f, 0.57735f, -0.57735f);
// The two shares add up to 1: under white light a surface facing the key light gets 0.4 + 0.6 = 1
// and one turned away keeps 0.6.
constexpr float KEY_DIFFUSE = 0.4f;
constexpr float KEY_AMBIENT = 0.6f;

// Writes red, green, blue, alpha, the order in which the shader constants are read.
void ColorFloats(mColor color, float* out) { color.GetARGB(out[3], out[0], out[1], out[2]); }

mMatrix44 ModelIdentity44() { return mMatrix44(mMatrix4::Identity()); }

// The first three rows of m scaled by s.x, s.y and s.z.
mMatrix44 ScaledRows(const mMatrix44& m, const float* s) {
    mMatrix44 scaled = m;
    // Row 3, the translation, is left out, so scaling a mesh does not move it.
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 4; ++i) (&scaled[row].x)[i] *= s[row];
    return scaled;
}

void SetModelVertexConstants(int first, const float* values, int count) {
    eVideoPlatform::GetDevice()->SetVertexShaderConstantF(UINT(first), values, UINT(count));
}

// Step one of the per-mesh constants: the transforms, camera-centred geoms at the camera.
void LoadTransforms(IDirect3DDevice9* device, const eDrawInfo& info, const mMatrix4& localToWorld,
                    float positionScale, uint32_t flags, bool shaders) {
    eGeom* geom = info.m_pGeom;
    eCamera* camera = info.m_pCamera;
    const uint32_t geomFlags = geom ? geom->GetGeomFlags() : 0u;
    const float scale = geom ? geom->GetScale() : 1.0f;
    float s[3];
    // The axis flags are tested by shifting GF_SCALEX, so those of y and z must be the next two
    // bits. positionScale applies only to shaders: a geom scale of 2 on x alone with a
    // positionScale of 0.5 gives (1, 0.5, 0.5).
    for (int i = 0; i < 3; ++i) {
        s[i] = (geomFlags & (eGeom::GF_SCALEX << i)) ? scale : 1.0f;
        if (shaders) s[i] *= positionScale;
    }
    const mMatrix44 m(localToWorld);
    const mMatrix44 sm = ScaledRows(m, s);
    const bool centred = (geomFlags & eGeom::GF_CAMERACENTERED) != 0 && camera;
    mMatrix44 sw = sm;
    if (centred) {
        // Only the translation is replaced, so a camera-centred mesh keeps its rotation and scale
        // while following the camera.
        sw[3] = camera->GetCameraToWorld().m_pos;
        sw[3].w = 1.0f;
    }
    if (!shaders) {
        eVideoPlatform::SetWorldTransform(sw);
        return;
    }
    if (!camera) return;
    // Three matrices, transposed for m4x4: c0 to c3 to clip space, c4 to c7 to view space for
    // positions, and c8 to c11 to view space from the unscaled matrix, so that normals keep their
    // length.
    mMatrix44 out[3];
    out[0].SetMultiplyTranspose(sw, camera->GetViewProjection());
    const mMatrix44& view = camera->GetView();
    out[1].SetMultiplyTranspose(sm, view);
    out[2].SetMultiplyTranspose(m, view);
    // c0-c11 in one call.
    device->SetVertexShaderConstantF(0, out[0].Floats(), 12);
    // The outline program moves points in view space and then needs the projection alone, in c34
    // to c37. out[0] can be reused because its first contents are already uploaded.
    if ((flags & eModelMtl::MESH_PROJECTION) && !centred) {
        out[0].SetTranspose(camera->GetProjection());
        device->SetVertexShaderConstantF(34, out[0].Floats(), 4);
    }
}

// The camera's ambient colour, black without a camera.
mVector3 CameraAmbient(const eCamera* camera) {
    return camera ? camera->GetAmbientColor() : mVector3::Zero();
}

mColor PackedFloats(float a, float r, float g, float b) {
    mColor color;
    color.SetFloat(a, r, g, b);
    return color;
}

}  // namespace

// Can be called again: an existing block is kept and refilled. c23 receives the dequantising
// factors and c24 the material colour, then FillStateBlock sets the rest.
void eModelMtl::BuildStateBlock() {
    cMemPool* videoPool = eVideo::GetVideoPool(this);
    eStateBlock* block = GetStateBlock();
    if (!block) {
        block = CreateStateBlock(videoPool);
        if (!block) return;
    }
    if (block->GetVertexConstantCount() != 2 || block->GetVertexFirstRegister() != 23)
        block->SetVertexShaderConstants(2, 23);
    float* constants = block->GetVertexConstants();
    if (constants) {
        // Read by the model programs as c23: x scales positions, y normals and z texture
        // coordinates. A stored normal component of 16384 becomes 1 and a stored u of 512 becomes
        // 0.5.
        const float dequantise[4] = {1.0f, 1.0f / 16384.0f, 1.0f / 1024.0f, 1.0f};
        std::copy(dequantise, dequantise + 4, constants);
        ColorFloats(m_color, constants + 4);
    }
    FillStateBlock(*block);
}

// Sets what changes from mesh to mesh, after the state block has set what the material shares.
// Flags choose the parts; light is the colour of the key light, split into a diffuse and an
// ambient share.
void eModelMtl::SetMeshConstants(const eDrawInfo& info, const mMatrix4& localToWorld, float positionScale,
                                 uint32_t flags, mColor light) {
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    const bool shaders = eVideoPlatform::HasVertexShaders();
    if (flags & MESH_LOAD_TRANSFORMS)
        LoadTransforms(device, info, localToWorld, positionScale, flags, shaders);
    // The reference follows the mesh's alpha, so a fading mesh is not cut away entirely by the
    // test: 1.0 gives 63 and 0.5 gives 31.
    if (m_nFlags & GMF_ALPHATEST)
        device->SetRenderState(D3DRS_ALPHAREF, static_cast<DWORD>(static_cast<int>(info.m_fAlpha * 63.0f)));
    if (shaders) {
        // The programs take alpha from x and use the others as their constants 1, 1 and 0, so this
        // is loaded even for unlit meshes.
        const float c28[4] = {info.m_fAlpha, 1.0f, 1.0f, 0.0f};
        device->SetVertexShaderConstantF(28, c28, 1);
    }
    if (flags & MESH_UNLIT) return;
    float c[4], e[4];
    ColorFloats(light, c);
    ColorFloats(m_emissive, e);
    const mVector3 a = CameraAmbient(info.m_pCamera);
    mColor materialColor = m_color;
    materialColor.ScaleAlpha(info.m_fAlpha);
    // Fixed pipeline without lighting: the camera's ambient is added to the emissive colour and
    // clamped, since it goes into a packed colour.
    if (!shaders && !(flags & MESH_LIGHT_FIXED)) {
        const mColor emissive =
            PackedFloats(e[3], std::clamp(e[0] + a.x, 0.0f, 1.0f), std::clamp(e[1] + a.y, 0.0f, 1.0f),
                         std::clamp(e[2] + a.z, 0.0f, 1.0f));
        eVideoPlatform::SetUnlit(materialColor, emissive);
        return;
    }
    // Direction, diffuse and ambient: c29 to c31.
    float lighting[12];
    mVector3 direction;
    // The shader compares the light with object-space normals, so the light is rotated into object
    // space instead of rotating every normal.
    direction.InverseRotate(KEY_LIGHT, localToWorld);
    // With a light of 0.5, an emissive of 0.1 and a camera ambient of 0.05 this is 0.3 + 0.1 +
    // 0.05 = 0.45.
    const float ambient[3] = {KEY_AMBIENT * c[0] + e[0] + a.x, KEY_AMBIENT * c[1] + e[1] + a.y,
                              KEY_AMBIENT * c[2] + e[2] + a.z};
    for (int i = 0; i < 3; ++i) {
        lighting[i] = (&direction.x)[i];
        lighting[4 + i] = KEY_DIFFUSE * c[i];
        lighting[8 + i] = std::clamp(ambient[i], 0.0f, 1.0f);
    }
    lighting[3] = 1.0f;
    lighting[7] = 0.0f;
    lighting[11] = 1.0f;
    if (shaders) {
        device->SetVertexShaderConstantF(29, lighting, 3);
        return;
    }
    // The fixed pipeline turns normals into world space itself: its light stays in world space, so
    // that turned meshes are lit as on the shader path.
    direction = KEY_LIGHT;
    direction.w = 0.0f;
    eVideoPlatform::SetDirectionalLight(
        materialColor, PackedFloats(0.0f, lighting[4], lighting[5], lighting[6]),
        PackedFloats(1.0f, lighting[8], lighting[9], lighting[10]), direction);
}

// Zeroes c31, which the programs add to the vertex colour or to 1, so that a pass gets its plain
// colour. The next lit SetMeshConstants writes c31 again.
void eModelMtl::ClearAmbientConstant() {
    if (!eVideoPlatform::HasVertexShaders()) return;
    const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    SetModelVertexConstants(31, none, 1);
}

// subtract is tested last and so wins over blend; with neither, the second texture is added.
void eModelMtl::SetLayerStages(bool blend, bool subtract) {
    SetStage(0, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE);
    uint32_t colorOp = D3DTOP_ADD;
    if (blend) colorOp = D3DTOP_BLENDTEXTUREALPHA;
    if (subtract) colorOp = D3DTOP_SUBTRACT;
    // Alpha selects the current value, so the second texture never changes the opacity computed by
    // stage 0.
    SetStage(1, colorOp, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE);
    DisableStage(2);
}

// Maps a normal's x and y from -1..1 to 0..1 with y flipped: (0, 1) becomes (0.5, 0), the top of
// the map.
void eModelMtl::SphereMapMatrix(mMatrix44& out) {
    out = ModelIdentity44();
    out[0].x = 0.5f;
    out[1].y = -0.5f;
    out[3].x = 0.5f;
    out[3].y = 0.5f;
}

void eModelMtl::SetSphereMapConstants(int firstRegister) {
    // The x and y results of SphereMapMatrix written as two dp4 rows, with the 0.5 offsets in w.
    // The normal must therefore have 1 in its w.
    const float rows[8] = {0.5f, 0.0f, 0.0f, 0.5f, 0.0f, -0.5f, 0.0f, 0.5f};
    SetModelVertexConstants(firstRegister, rows, 2);
}

