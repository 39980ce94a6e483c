#pragma once
// A geom that draws real triangles through the draw bins: a box of six flat-coloured faces about
// its local origin, back faces culled. The shader path draws it with the pass-through pair (the
// clip-space matrix in c0 to c3), the fixed-function path unlit with the vertex colour, so both
// paths give the same image. Its cull is the test geom's (one entry, bins 0x7F); the caller holds
// the device lock while the bins draw, as a scene does.

#include <cstdint>

#include "d3d9/d3d9.h"
#include "eengine/erender/epassthroughshader_pc.h"
#include "eengine/erender/epixelshader_pc.h"
#include "eengine/erender/eprimbuilder_pc.h"
#include "eengine/erender/evertexshader_pc.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/geomtestkit.h"
#include "mmath/mmatrix44.h"

class TestBoxGeom : public TestDynamicGeom {
public:
    // The faces in the order -x, +x, -y, +y, -z, +z.
    enum { FACE_LEFT, FACE_RIGHT, FACE_BACK, FACE_FRONT, FACE_BOTTOM, FACE_TOP, NUM_FACES };

    // The bins bind the pass-through node: its shader, or on the fixed-function path its declaration.
    TestBoxGeom() { m_pShader = ePassThroughShader::GetVertexShader(); }

    // Visible, radius the box's half diagonal, at the transform; in the world when one is given
    // (placed by the next eGeom::UpdateAll).
    void Place(eWorld* world, const mVector3& halfSize, const mMatrix4& localToWorld) {
        m_halfSize = halfSize;
        Initialize(nullptr, true);
        SetRadius(halfSize.Length());
        SetLocalToWorld(localToWorld);
        SetGeomFlags(GF_VISIBLE, 0);
        if (world) SetWorld(world);
    }
    // The bins the world offers it to and the bins of its entry.
    void SetBins(uint32_t bins) {
        SetBinMask(bins);
        m_nBinBits = bins;
    }

    void Draw(const eDrawInfo& entry) override {
        TestDynamicGeom::Draw(entry);
        const mMatrix44 localToWorld(GetLocalToWorld());
        if (eVideoPlatform::HasVertexShaders()) {
            mMatrix44 clip;
            clip.SetMultiplyTranspose(localToWorld, entry.m_pCamera->GetViewProjection());
            eVideoPlatform::GetDevice()->SetVertexShaderConstantF(0, clip.Floats(), 4);
        } else {
            eVideoPlatform::SetWorldTransform(localToWorld);
        }
        if (eVideoPlatform::HasPixelShaders()) {
            ePixelShader::Set(ePassThroughShader::GetPixelShader());
        } else {
            IDirect3DDevice9* device = eVideoPlatform::GetDevice();
            eVideoPlatform::SetUnlit(mColor(0xFFFFFFFFu), mColor(0xFF000000u));
            device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
            device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
            device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
            device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
            device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
            device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        }
        eVideoPlatform::SetCullMode(CULL_BACK_FACES);
        ePrimBuilder builder;
        if (!builder.BeginTriangles(2 * NUM_FACES)) return;
        for (int face = 0; face < NUM_FACES; ++face) AddFace(builder, face);
        builder.End();
        builder.Draw();
    }

    mVector3 m_halfSize = mVector3(1.0f, 1.0f, 1.0f);
    uint32_t m_faceColors[NUM_FACES] = {0xFFD03030u, 0xFF30D030u, 0xFF3030D0u,
                                        0xFFD0D030u, 0xFFD030D0u, 0xFF30D0D0u};

private:
    // The engine's cull mode that drops faces wound clockwise seen from outside.
    static constexpr int CULL_BACK_FACES = 1;

    // Two triangles wound counter-clockwise seen from outside the face.
    void AddFace(ePrimBuilder& builder, int face) const {
        const int axis = face / 2;
        const float sign = (face & 1) ? 1.0f : -1.0f;
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        mVector3 corners[4];
        const float us[4] = {-1.0f, 1.0f, 1.0f, -1.0f}, vs[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
        for (int i = 0; i < 4; ++i) {
            corners[i] = mVector3::Zero();
            corners[i][axis] = sign * m_halfSize[axis];
            // On the negative side the same corners run the other way round.
            corners[i][u] = us[i] * m_halfSize[u] * sign;
            corners[i][v] = vs[i] * m_halfSize[v];
        }
        const mColor color(m_faceColors[face]);
        const mVector2 uv(0.0f, 0.0f);
        for (int i : {0, 1, 2, 0, 2, 3}) builder.AddVertex(corners[i], color, uv);
    }
};
