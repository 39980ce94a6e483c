// The one-pass material's PC part: its programs, stages and texture coordinates on both paths.
#include "ccore/clog.h"
#include "ccore/cnewobject.h"
#include "d3d9/d3d9.h"
#include "eengine/erender/emodelshaders_pc.h"
#include "eengine/erender/eonepassmodelmtl.h"
#include "eengine/erender/epixelshader_pc.h"
#include "eengine/erender/etexcoordgen.h"
#include "eengine/erender/etexture.h"
#include "eengine/erender/evideo_pc.h"
#include "mmath/mmatrix44.h"

// Corrects an unknown texcoord mode before anything reads it, because the mode is later cast to an
// int that picks the vertex programs.
void eOnePassModelMtl::PrepareForPlatform() {
    BuildStateBlock();
    if (m_nTexCoordMode >= NUM_TEXCOORD_MODES) {
        cLogWarning("OnePassModelMtl [%s] has unknown texcoord mode [%u]; drawn with mode 0", GetName(),
                    m_nTexCoordMode);
        m_nTexCoordMode = TEXCOORD_MESH;
    }
    SyncTexCoordGen(m_nTexCoordMode == TEXCOORD_GENERATED, m_pTexCoordGen);
    // A true result means the settings have configured the material, so the standard programs
    // below are left unassigned.
    if (ConfigureFromSettings(m_pXboxSettings)) return;
    const int mode = static_cast<int>(m_nTexCoordMode);
    m_pVertexShader = eModelShaders::OnePassVertex(mode, eModelShaders::FORMAT_COLORED);
    m_pPlainVertexShader = eModelShaders::OnePassVertex(mode, eModelShaders::FORMAT_PLAIN);
    m_pPixelShader = eModelShaders::OnePassPixel();
}

void eOnePassModelMtl::Begin(eCamera* camera, eWorld* world) {
    ApplyStateBlock();
    SetSidedCullMode();
    // The stages depend on pixel shader support, while LoadCoordinates tests vertex shader support
    // on its own, so it runs after either branch.
    if (eVideoPlatform::HasPixelShaders()) {
        ePixelShader::Set(m_pPixelShader);
        eVideoPlatform::SetTexture(m_hTextures[0].Get(), 0, camera, world);
    } else {
        BindFixedStages(camera, world);
    }
    LoadCoordinates();
}

void eOnePassModelMtl::BindFixedStages(eCamera* camera, eWorld* world) {
    BindTintedStages(m_hTextures[0].Get(), camera, world);
}

void eOnePassModelMtl::LoadCoordinates() {
    // Generated mode without a generator counts as not generated: the shader path then loads no
    // constants and the fixed path ends in the disabling branch below.
    const bool generated = m_nTexCoordMode == TEXCOORD_GENERATED && m_pTexCoordGen;
    if (eVideoPlatform::HasVertexShaders()) {
        if (generated) SetGeneratorConstants(*m_pTexCoordGen, 14);
        // Both setters start at c14. They can't overwrite each other, because the mode has one
        // value and at most one of the two conditions holds.
        if (m_nTexCoordMode == TEXCOORD_SPHEREMAP) SetSphereMapConstants(14);
        return;
    }
    if (generated) {
        SetGeneratorTransform(*m_pTexCoordGen, 1);
    } else if (m_nTexCoordMode == TEXCOORD_SPHEREMAP) {
        mMatrix44 sphere;
        SphereMapMatrix(sphere);
        // Stage 1 takes the camera-space normal as its input coordinate, and the sphere matrix
        // turns it into three texture coordinates.
        SetTextureTransform(1, &sphere, D3DTTFF_COUNT3, D3DTSS_TCI_CAMERASPACENORMAL);
    } else {
        // Texture transforms persist on the device, so plain mesh coordinates need this reset or
        // they would go through the matrix of an earlier draw.
        SetTextureTransform(1, nullptr, D3DTTFF_DISABLE, 0);
    }
}

void eOnePassModelMtl::End() { RestoreStateBlock(); }

void eOnePassModelMtl::DrawMesh(const eDrawInfo& info, const mMatrix4& localToWorld, float positionScale,
                                uint32_t flags, mColor light) {
    SetMeshConstants(info, localToWorld, positionScale, flags, light);
}
