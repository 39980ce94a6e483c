/*
 * Handles saving, loading, copying and teardown of a render target, a texture that also owns
 * surfaces. A read goes through Record, which takes the fields and then calls ReadPlatformBlock;
 * the surfaces are created only once all of that has succeeded. Selected targets form a chain
 * through s_pSelected and m_pPrevSelected, which the destructor keeps valid for the target on top.
 * A registration object in the video list advances the targets' frame at each frame end.
 */
#include "eengine/erender/erendertarget.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cfile.h"
#include "ccore/crecord.h"
#include "ccore/crecordvisit.h"
#include "ccore/cwriteblock.h"
#include "eengine/ebase/eplatformblock.h"
#include "eengine/erender/evideo.h"

// Written by hand: an empty platform block follows the fields inside the block.
struct eRenderTarget::Record
    : cRecord<eRenderTarget, eTexture, eRenderTarget::VERSION, 1, cField<&eRenderTarget::m_bDepthBuffer>,
              cField<&eRenderTarget::m_bUseStencilTarget, 2>, cField<&eRenderTarget::m_bWriteAlpha, 3>,
              cOnRead<&eRenderTarget::ReadPlatformBlock>> {};
cCLASS_TYPE(eRenderTarget, "Render Target", 13, eTexture);

eRenderTarget::eRenderTarget(cBase* owner) : eTexture(owner) {}

eRenderTarget::~eRenderTarget() {
    ReleaseSurfaces();
    // Selection falls back to the previous target, so s_pSelected does not keep pointing at a
    // destroyed object.
    if (s_pSelected == this) s_pSelected = m_pPrevSelected;
    FreeData();
}

#if !defined(KG_FINAL)
void eRenderTarget::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    eTexture::Write(file);
    // The order must match the field list in Record, because reading takes the values in sequence.
    block << m_bDepthBuffer << m_bUseStencilTarget << m_bWriteAlpha;
    // The platform hook writes nothing of its own on this platform.
    cWriteBlock platform(file, PLATFORM_VERSION);
    platform.End();
    block.End();
}
#endif

bool eRenderTarget::Read(cFile& file, cMemPool* pool) {
    if (!Record::Read(*this, file, pool)) return false;
    CreateSurfaces();
    return true;
}

void eRenderTarget::ReadPlatformBlock(cReadBlock& block) {
    // The nested block is not opened when the outer one has already failed or the platform block
    // does not fit.
    if (block.HasFailed() || !ePlatformBlockFits(block.GetFile(), "eRenderTarget")) return;
    cReadBlock platform(block.GetFile(), PLATFORM_VERSION, true);
    // Nothing in the platform block is used here, so its content is skipped; End closes it whether
    // or not it was readable.
    if (ePlatformBlockReadable(platform, "eRenderTarget")) platform.Skip();
    platform.End();
}

void eRenderTarget::CopyFrom(const cBase* source) {
    const eRenderTarget* from = DynamicCast<eRenderTarget>(source);
    if (!from || from == this) return;
    eTexture::operator=(*from);
    m_bDepthBuffer = from->m_bDepthBuffer;
    m_bUseStencilTarget = from->m_bUseStencilTarget;
    m_bWriteAlpha = from->m_bWriteAlpha;
    m_nUpdateFrame = from->m_nUpdateFrame;
    m_hOwner = from->m_hOwner;
}

bool eRenderTarget::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                            uint32_t options) {
    const bool result = eTexture::ForEach(mark, parent, visitor, userValue, options);
    // The owner is reported as a reference, not as a child, and the base visit alone decides the
    // result.
    cRecordVisit(mark, this, visitor, userValue, options).Reference(m_hOwner);
    return result;
}

eRenderTarget* eRenderTarget::FromHandle(cHandle handle) { return DynamicCast<eRenderTarget>(handle.Get()); }

namespace {

// The render targets' place in the device-resource registry: their surfaces come and go with
// ReleaseAll and RestoreAll around the reset, so only the end of frame is theirs here.
class eRenderTargetVideoRegisterInit final : public eIVideoRegisterInit {
public:
    bool Create() override { return true; }
    void Release() override {}
    const char* GetName() const override { return "eRenderTargetInit"; }
    void OnFrameEnd() override { eRenderTarget::AdvanceFrame(); }
};

}  // namespace

// The static is built on the first call, and its base constructor links it into the video list;
// later calls change nothing.
void eRenderTargetVideoRegister() { static eRenderTargetVideoRegisterInit s_registration; }
