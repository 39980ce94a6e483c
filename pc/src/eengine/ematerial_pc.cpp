// The material's PC part: view-dependent textures and the state block it owns.
#include <new>

#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "eengine/ecamerabinsdraw.h"
#include "eengine/ematerial.h"
#include "eengine/estateblock_pc.h"
#include "eengine/etexture.h"
#include "eengine/evideo_pc.h"

void eMaterial::BindViewTextures(eCamera* camera, eWorld* world) {
    for (int stage = 0; stage < NUM_TEXTURES; ++stage) {
        eTexture* texture = m_hTextures[stage].Get();
        if (!texture || !texture->IsVirtual()) continue;
        if (camera != s_pViewCamera) {
            eVideoPlatform::UnbindTexture(texture);
            s_pViewCamera = camera;
        }
        eCameraBinsDraw::InvalidateLastGeom();
        eVideoPlatform::SetTexture(texture, stage, camera, world);
        eCameraBinsDraw::InvalidateLastGeom();
    }
}

eStateBlock* eMaterial::CreateStateBlock(cMemPool* pool) {
    if (m_pMaterialData) return m_pMaterialData;
    if (!pool) pool = cMemPool::GetPool(this);
    if (!pool) pool = cMemPool::GetGlobal();
    void* memory = pool->GetAllocator()->Alloc(
        sizeof(eStateBlock), alignof(eStateBlock) < 4 ? 4 : alignof(eStateBlock), cSOURCE_FILE, __LINE__);
    if (!memory) return nullptr;
    // Depth test and writes with less-or-equal, no alpha test, source-alpha blending.
    m_pMaterialData = new (memory) eStateBlock(1, 1, 0, 4, 5, 6, 1);
    return m_pMaterialData;
}

void eMaterial::ReleaseStateBlock() {
    if (!m_pMaterialData) return;
    m_pMaterialData->~eStateBlock();
    cMemFree(m_pMaterialData);
    m_pMaterialData = nullptr;
}

void eMaterial::CopyStateBlock(const eMaterial& from) {
    // A source without a block leaves this one as it is.
    if (!from.m_pMaterialData) return;
    if (eStateBlock* block = CreateStateBlock()) *block = *from.m_pMaterialData;
}
