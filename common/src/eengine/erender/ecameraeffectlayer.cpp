/*
 * Registers one layer of a camera effect: its draw layer, sprite material and viewport mapping.
 */
#include "eengine/erender/ecameraeffectlayer.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/erender/espritemtl.h"

using L = eCameraEffectLayer;

cCLASS(eCameraEffectLayer, "Camera Effect Layer", 43,
       cRecord<L, cBase, L::VERSION, L::OLDEST, cField<&L::m_nLayer>, cOnRead<&L::ClampLayer>,
               cField<&L::m_hMaterial>, cField<&L::m_bViewportMapped, 4>>);
cCLASS_FOREACH(eCameraEffectLayer);

// Runs during reading, straight after m_nLayer, and holds it to 0..MAX_LAYER.
void eCameraEffectLayer::ClampLayer() {
    if (m_nLayer < 0) m_nLayer = 0;
    if (m_nLayer > MAX_LAYER) m_nLayer = MAX_LAYER;
}
