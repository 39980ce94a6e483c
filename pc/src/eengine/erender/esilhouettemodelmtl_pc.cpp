// The silhouette's PC part: faces turned away, pushed out along their normals.
#include "d3d9/d3d9.h"
#include "eengine/erender/emodelshaders_pc.h"
#include "eengine/erender/epixelshader_pc.h"
#include "eengine/erender/esilhouettemodelmtl.h"
#include "eengine/erender/etexture.h"
#include "eengine/erender/evideo_pc.h"

// The same vertex program is fetched for both vertex formats, so coloured and plain meshes are
// pushed out alike.
void eSilhouetteModelMtl::PrepareForPlatform() {
    BuildStateBlock();
    m_pVertexShader = eModelShaders::SilhouetteVertex(eModelShaders::FORMAT_COLORED);
    m_pPlainVertexShader = eModelShaders::SilhouetteVertex(eModelShaders::FORMAT_PLAIN);
    m_pPixelShader = eModelShaders::OnePassPixel();
}

void eSilhouetteModelMtl::Begin(eCamera* camera, eWorld* world) {
    ApplyStateBlock();
    // The texture's stage depends on the path: stage 0 for the shaders, stage 1 for the fixed
    // stages, where stage 0 is taken up by the colour.
    if (eVideoPlatform::HasVertexShaders()) {
        ePixelShader::Set(m_pPixelShader);
        eVideoPlatform::SetTexture(m_hTextures[0].Get(), 0, camera, world);
    } else {
        // Stage 0 makes diffuse times factor and stage 1 multiplies that by the texture: 0.5 x 1.0
        // x 0.5 gives 0.25.
        SetStage(0, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTOP_MODULATE, D3DTA_DIFFUSE,
                 D3DTA_TFACTOR);
        SetStage(1, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_CURRENT,
                 D3DTA_TEXTURE);
        DisableStage(2);
        // Stage 0 has no texture argument, so it is emptied.
        eVideoPlatform::SetTexture(nullptr, 0);
        eVideoPlatform::SetTexture(m_hTextures[0].Get(), 1, camera, world);
    }
    // Mode 2 is the opposite of the usual mode 1 and keeps the faces turned away, so the enlarged
    // shell shows around the model and does not cover it.
    eVideoPlatform::SetCullMode(2);
}

void eSilhouetteModelMtl::End() { RestoreStateBlock(); }

void eSilhouetteModelMtl::DrawMesh(const eDrawInfo& info, const mMatrix4& localToWorld, float positionScale,
                                   uint32_t flags, mColor light) {
    // The projection flag is added to the caller's flags for each mesh.
    SetMeshConstants(info, localToWorld, positionScale, flags | MESH_PROJECTION, light);
    // The push along the normals happens in the vertex program, so the fixed-function path has no
    // offset to load.
    if (!eVideoPlatform::HasVertexShaders()) return;
    const float w = GetOffset(info);
    // One offset for the mesh fills all four components of register 33.
    const float offset[4] = {w, w, w, w};
    eVideoPlatform::GetDevice()->SetVertexShaderConstantF(33, offset, 1);
}
