// The heightmap materials' shared PC part: the state block with the patch grid, and the per-patch
// transforms and constants.
#include <algorithm>

#include "d3d9/d3d9.h"
#include "eengine/erender/eheightmapmtl.h"
#include "eengine/erender/estateblock_pc.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "mmath/mmatrix44.h"
#include "mmath/mvector2.h"

namespace {

// The grid's texture coordinates stay a texel inside each patch.
constexpr float INSET = 1.0f / 256.0f;

// An input of 0 becomes 0.00390625 and 1 becomes 0.99609375, while values between those limits
// pass unchanged.
float Inset(float t) { return std::clamp(t, INSET, 1.0f - INSET); }

// The destination starts at register FIRST_CONSTANT: two registers of fixed values, then the
// colour as red, green, blue, alpha.
void FillConstants(mColor color, float* c) {
    const float fixed[8] = {1.0f / 128.0f, 255.5f, 1.0f, 1.0f / 16384.0f, 0.0f, 1.0f, 4.0f, 0.0f};
    std::copy(fixed, fixed + 8, c);
    color.GetARGB(c[11], c[8], c[9], c[10]);
    // A register holds four floats, so the distance between the register numbers is multiplied by
    // 4.
    float* grid = c + 4 * (eHeightmapMtl::GRID_CONSTANT - eHeightmapMtl::FIRST_CONSTANT);
    for (int i = 0; i < eHeightmapMtl::GRID_SIDE; ++i)
        for (int j = 0; j < eHeightmapMtl::GRID_SIDE; ++j) {
            float* g = grid + 4 * (eHeightmapMtl::GRID_SIDE * i + j);
            // The first pair is the position within the patch, the second the inset texture
            // coordinate with v flipped. For i = 0 and j = 1 the register holds 0.25, 0, 0.25,
            // 0.99609375.
            g[0] = float(j) / 4.0f;
            g[1] = float(i) / 4.0f;
            g[2] = Inset(float(j) / 4.0f);
            g[3] = Inset(1.0f - float(i) / 4.0f);
        }
}

}  // namespace

void eHeightmapMtl::PreparePlatform() {
    eStateBlock* block = GetStateBlock();
    if (!block) block = CreateStateBlock(eVideo::GetVideoPool(this));
    if (!block) return;
    // Constants are set up again only when their count or first register differs, but they are
    // refilled on each call, so a new m_color takes effect here.
    if (block->GetVertexConstantCount() != uint32_t(NUM_CONSTANTS) ||
        block->GetVertexFirstRegister() != FIRST_CONSTANT)
        block->SetVertexShaderConstants(NUM_CONSTANTS, FIRST_CONSTANT);
    if (float* constants = block->GetVertexConstants()) FillConstants(m_color, constants);
    FillStateBlock(*block);
}

// Two rows that scale u and v by a power of two: level 3 repeats the texture 8 times. The mask
// keeps the shift within the level count.
void eHeightmapMtl::GetLevelRows(int level, float* rows) {
    const float repeat = float(1 << (level & (NUM_LEVELS - 1)));
    const float values[8] = {repeat, 0.0f, 0.0f, 0.0f, 0.0f, repeat, 0.0f, 0.0f};
    std::copy(values, values + 8, rows);
}

void eHeightmapMtl::BeginPatches() const {
    ApplyStateBlock();
    SetSidedCullMode();
}

void eHeightmapMtl::SetPatchConstants(eCamera* camera, const mMatrix4& localToWorld, float scale, float fade,
                                      const mVector2& origin, float size, int level, bool newGeom) const {
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    const bool shaders = eVideoPlatform::HasVertexShaders();
    // When newGeom is false, the transforms of the preceding patch stay loaded, so the first patch
    // of each geometry must pass true.
    if (newGeom) {
        const mMatrix44 m(localToWorld);
        mMatrix44 scaled = m;
        // Only the first three rows are scaled; the last keeps its values.
        for (int row = 0; row < 3; ++row)
            for (int i = 0; i < 4; ++i) (&scaled[row].x)[i] *= scale;
        if (!shaders) {
            eVideoPlatform::SetWorldTransform(scaled);
        } else if (camera) {
            // Positions take the uniform scale, normals only the rotation.
            mMatrix44 out[3];
            out[0].SetMultiplyTranspose(scaled, camera->GetViewProjection());
            out[1].SetMultiplyTranspose(scaled, camera->GetView());
            out[2].SetMultiplyTranspose(m, camera->GetView());
            // Three matrices of four registers each fill c0 to c11.
            device->SetVertexShaderConstantF(0, out[0].Floats(), 12);
        }
    }
    if (!shaders) return;
    const mVector3 ambient = camera ? camera->GetAmbientColor() : mVector3::Zero();
    // Five registers from c55: origin, size and scale; two level rows in c56 and c57; ambient in
    // c58; the fade in c59.
    float patch[20] = {origin.x, origin.y, size, scale};
    GetLevelRows(level, patch + 4);
    const float rest[8] = {ambient.x, ambient.y, ambient.z, 0.0f, fade, 1.0f, 1.0f, 0.0f};
    std::copy(rest, rest + 8, patch + 12);
    device->SetVertexShaderConstantF(55, patch, 5);
}
