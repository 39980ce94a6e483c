// The water filter's drawing: the mesh built on the stack, drawn twice from one batch.
#include "ccore/cprofilegroup.h"
#include "ccore/cprofilescope.h"
#include "eengine/erender/ecamerabinsdraw.h"
#include "eengine/erender/eprimbuilder_pc.h"
#include "eengine/erender/erendertarget.h"
#include "eengine/erender/espritemtl.h"
#include "eengine/erender/evertexshader_pc.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/erender/ewaterfilter.h"
#include "eengine/eworld/ecamera.h"
#include "mmath/mmatrix4.h"

static_assert(sizeof(eWaterFilter::Vertex) == 32, "the mesh's records are 32 bytes");

// Sets up one of the two passes over the mesh. The vertex shader, blending and write mask come
// after Select() and BeginSprite(), so they replace whatever those calls chose.
void eWaterFilter::BeginPass(eSpriteMtl* material, eCamera* camera, eWorld* world, bool blend) {
    material->Select(camera, world);
    // White, as every sprite user hands over: the material's own tint colours the water.
    material->BeginSprite(camera, mMatrix4::Identity(), mColor(0xFFFFFFFFu), 1.0f);
    if (material->m_pVertexShader) eVertexShader::Set(camera, material->m_pVertexShader);
    eVideoPlatform::SetAlphaBlend(blend);
    eVideoPlatform::SetColorWriteAlpha(false, false);
}

// Everything needed is resolved before the first device call, so an early return leaves the render
// state untouched.
void eWaterFilter::Apply(cHandle output, eCamera* camera, eWorld* world) {
    static cProfileGroup s_profile("eWaterFilter");
    cProfileScope scope(&s_profile);
    eRenderTarget* target = ResolveOutput(output);
    eSpriteMtl* material = m_hMaterial.Get();
    eSpriteMtl* overlay = m_hOverlayMaterial.Get();
    if (!camera || !target || !material || !overlay) return;
    Mesh mesh;
    BuildMesh(*camera, eVideo::GetVideoTime().GetSeconds(), mesh);
    // Alpha writes are on while the target is selected with opaque black, 0xFF000000; BeginPass()
    // turns them off for the drawing.
    eVideoPlatform::SetColorWriteAlpha(true, false);
    target->Select(output, true, false, 0xFF000000u, nullptr);
    eVideoPlatform::SetFog(nullptr);
    ePrimBuilder builder;
    ePrimBatch batch;
    // If no room for the quads is given, nothing is drawn, but the target is still deselected and
    // the state restored below.
    if (builder.BeginQuads(QUADS)) {
        for (int i = 0; i < RINGS; ++i)
            for (int j = 0; j < STEPS; ++j) {
                // Corners go in zigzag order, not around the edge: the first quad is [0][0],
                // [1][0], [0][1], [1][1]. The mesh therefore needs RINGS + 1 rows and STEPS + 1
                // columns.
                const Vertex* corners[4] = {&mesh[i][j], &mesh[i + 1][j], &mesh[i][j + 1],
                                            &mesh[i + 1][j + 1]};
                for (const Vertex* v : corners) builder.AddVertex(v->position, mColor(v->color), v->uv);
            }
        builder.End(&batch);
        BeginPass(material, camera, world, false);
        builder.Draw();
        // The overlay must come second, since it blends over the opaque first pass. It reuses the
        // vertices kept in the batch.
        BeginPass(overlay, camera, world, true);
        ePrimBuilder(batch).Draw();
    }
    target->Deselect();
    eVideoPlatform::SetTransforms(camera);
    eVideoPlatform::SetFog(camera);
    // The passes changed material and vertex shader outside the bins' drawing, so what it
    // remembers as current no longer holds.
    eCameraBinsDraw::InvalidateKey();
    eCameraBinsDraw::InvalidateVertexShader();
}
