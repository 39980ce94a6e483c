// The refraction material's PC part: the ratio's constants.
#include "d3d9/d3d9.h"
#include "eengine/erender/erefractionmodelmtl.h"
#include "eengine/erender/evideo_pc.h"

void eRefractionModelMtl::LoadExtraConstants() {
    const float eta = m_fRefraction != 0.0f ? 1.0f / m_fRefraction : 1.0f;
    const float c25[4] = {eta, eta * eta, 0.0f, 0.0f};
    eVideoPlatform::GetDevice()->SetVertexShaderConstantF(25, c25, 1);
}
