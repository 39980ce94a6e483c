// The PC part shared by geom materials: their state block's settings and cull mode.
#include "d3d9/d3d9.h"
#include "eengine/erender/egeommtl.h"
#include "eengine/erender/estateblock_pc.h"
#include "eengine/erender/evideo_pc.h"

void eGeomMtl::FillStateBlock(eStateBlock& block) const {
    block.SetBlendMode(m_nBlendMode);
    block.SetAlphaTest((m_nFlags & GMF_ALPHATEST) != 0);
    block.SetDepth((m_nFlags & GMF_NODEPTHTEST) ? D3DZB_FALSE : D3DZB_TRUE,
                   (m_nFlags & GMF_NODEPTHWRITE) ? FALSE : TRUE, D3DCMP_LESSEQUAL);
}

void eGeomMtl::SetSidedCullMode() const { eVideoPlatform::SetCullMode(m_nDoubleSided == 1 ? 0 : 1); }
