// The extruded shadow volume's PC part: the float vertex of format 0 for both vertex shaders.
#include "eengine/erender/eextrudedshadowvolumemodelmtl.h"
#include "eengine/erender/emodelshaders_pc.h"

void eExtrudedShadowVolumeModelMtl::PrepareForPlatform() {
    eShadowVolumeModelMtl::PrepareForPlatform();
    m_pVertexShader = eModelShaders::ExtrudedShadowVertex();
    m_pPlainVertexShader = m_pVertexShader;
}
