/*
 * Stores a silhouette material's texture together with a width for a near and a far distance, and
 * blends between the two widths by depth. A read takes the texture, the four numbers and the
 * platform block in the order Write put them.
 */
#include "eengine/erender/esilhouettemodelmtl.h"

#include <algorithm>

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "eengine/erender/etexture.h"
#include "eengine/eworld/ecamerabins.h"

struct eSilhouetteModelMtl::Record
    : cRecord<eSilhouetteModelMtl, eModelMtl, eSilhouetteModelMtl::VERSION, eSilhouetteModelMtl::VERSION,
              cOnRead<&eSilhouetteModelMtl::ReadTexture>, cField<&eSilhouetteModelMtl::m_fNearWidth>,
              cField<&eSilhouetteModelMtl::m_fNearDistance>, cField<&eSilhouetteModelMtl::m_fFarWidth>,
              cField<&eSilhouetteModelMtl::m_fFarDistance>,
              cOnRead<&eSilhouetteModelMtl::ReadPlatformBlock>> {};
cCLASS_TYPE(eSilhouetteModelMtl, "Silhouette Model Material", 128, eModelMtl);

eSilhouetteModelMtl::eSilhouetteModelMtl(cBase* owner) : eModelMtl(owner) { PrepareForPlatform(); }

#if !defined(KG_FINAL)
void eSilhouetteModelMtl::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    eModelMtl::Write(file);
    block << m_hTextures[0] << m_fNearWidth << m_fNearDistance << m_fFarWidth << m_fFarDistance;
    WriteEmptyPlatformBlock(file, PLATFORM_VERSION);
    block.End();
}
#endif

bool eSilhouetteModelMtl::Read(cFile& file, cMemPool* pool) {
    if (!Record::Read(*this, file, pool)) return false;
    PrepareForPlatform();
    return true;
}

// The distances and widths are the target's own.
void eSilhouetteModelMtl::CopyFrom(const cBase* source) {
    if (DynamicCast<eSilhouetteModelMtl>(source)) eModelMtl::CopyFrom(source);
}

void eSilhouetteModelMtl::ReadTexture(cReadBlock& block) { block >> m_hTextures[0]; }

void eSilhouetteModelMtl::ReadPlatformBlock(cReadBlock& block) {
    // The material joins the silhouette bin only when its platform block was read successfully.
    if (ReadEmptyPlatformBlock(block, PLATFORM_VERSION)) m_nBinBits |= BIN_SILHOUETTES;
}

// The result is linear between the two distances and constant outside them. With width 2 at
// distance 10 and width 6 at distance 30, an m_nDepth of 100 gives depth 20, t = 0.5 and an offset
// of 4.
float eSilhouetteModelMtl::GetOffset(const eDrawInfo& info) const {
    const float range = m_fFarDistance - m_fNearDistance;
    // Equal distances would divide by zero below, so the near width is used throughout.
    if (range == 0.0f) return m_fNearWidth;
    const float depth = static_cast<float>(info.m_nDepth) / 5.0f;
    // t is 1 at the near distance and 0 at the far one; the clamp stops the width from running
    // past either end.
    const float t = std::clamp((m_fFarDistance - depth) / range, 0.0f, 1.0f);
    return m_fFarWidth + (m_fNearWidth - m_fFarWidth) * t;
}
