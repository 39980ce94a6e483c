/*
 * Saves, loads and copies a model material with two textures, a texture coordinate generator for
 * each layer, a combine mode, a layer colour and separate Xbox settings. The generators are
 * embedded members, while the settings are held by an owned pointer. After a successful read the
 * settings are reported, the platform state is prepared and costly generators are logged.
 * BoundModes replaces mode values outside the known range.
 */
#include "eengine/erender/etwopassmodelmtl.h"

#include "ccore/cclass.h"
#include "ccore/clog.h"
#include "ccore/creadblock.h"
#include "ccore/crecordmember.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "eengine/erender/ematerialxboxsettings.h"
#include "eengine/erender/etexture.h"

cCLASS_TYPE(eTwoPassModelMtl, "Two-Pass Model Material", 73, eModelMtl);

namespace {

// This only logs: an identity generator costs work without changing the coordinates, and the
// material is left as it is.
void WarnIdentity(const eTwoPassModelMtl& material, const eTexCoordGen& generator) {
    if (eModelMtl::IsIdentity(generator))
        cLogWarning("Performance warning: TwoPassModelMtl [%s] uses texcoord gen that is identity!",
                    material.GetName());
}

}  // namespace

eTwoPassModelMtl::eTwoPassModelMtl(cBase* owner)
    : eModelMtl(owner), m_texCoordGen0(this), m_texCoordGen1(this) {
    PrepareForPlatform();
}

// Only the settings need deleting; the two generators are destroyed with the material as its
// members.
eTwoPassModelMtl::~eTwoPassModelMtl() { delete m_pXboxSettings; }

#if !defined(KG_FINAL)
void eTwoPassModelMtl::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    eModelMtl::Write(file);
    block << m_hTextures[0];
    block << m_hTextures[1];
    // The generators write their own records straight to the file, nested inside this block, so
    // Read must reach them at the same point.
    m_texCoordGen0.Write(file);
    m_texCoordGen1.Write(file);
    block.WriteU32(m_nTexCoordMode);
    block.WriteU32(m_nCombineMode);
    block << m_layerColor;
    WriteSettingsBlock(file, m_pXboxSettings);
    block.End();
}
#endif

bool eTwoPassModelMtl::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(VERSION) && eModelMtl::Read(file, pool);
    if (ok) {
        block >> m_hTextures[0];
        block >> m_hTextures[1];
        // A failed first generator skips the second. Failing the block makes the error show up in
        // the HasFailed test below, together with those of the other reads.
        if (!m_texCoordGen0.Read(file, pool) || !m_texCoordGen1.Read(file, pool)) block.FailBlock();
        m_nTexCoordMode = block.ReadU32();
        m_nCombineMode = block.ReadU32();
        block >> m_layerColor;
        ReadSettingsBlock(block, pool, m_pXboxSettings, "eTwoPassModelMtl");
        ok = !block.HasFailed();
    }
    // Reported before End, while the block is still open, and the function returns only after the
    // block has been closed.
    if (!ok) block.ReadFailed(Type());
    block.End();
    if (!ok) return false;
    ReportSettings(m_pXboxSettings);
    PrepareForPlatform();
    // Only generators that the mode uses are checked, so an idle identity generator causes no
    // warning.
    if (m_nTexCoordMode == TEXCOORD_LAYER1 || m_nTexCoordMode == TEXCOORD_BOTH)
        WarnIdentity(*this, m_texCoordGen0);
    if (m_nTexCoordMode == TEXCOORD_LAYER2 || m_nTexCoordMode == TEXCOORD_BOTH)
        WarnIdentity(*this, m_texCoordGen1);
    return true;
}

void eTwoPassModelMtl::CopyFrom(const cBase* source) {
    const eTwoPassModelMtl* from = DynamicCast<eTwoPassModelMtl>(source);
    if (!from || from == this) return;
    eModelMtl::CopyFrom(source);
    m_nTexCoordMode = from->m_nTexCoordMode;
    m_nCombineMode = from->m_nCombineMode;
    // The embedded generators copy their contents, so each stays owned by its own material.
    m_texCoordGen0.CopyFrom(&from->m_texCoordGen0);
    m_texCoordGen1.CopyFrom(&from->m_texCoordGen1);
    m_layerColor = from->m_layerColor;
    // The destructor deletes the settings, so the pointer is not simply assigned; the copy is made
    // with this material as owner.
    cRecordMember<eMaterialXboxSettings*>::Copy(m_pXboxSettings, from->m_pXboxSettings, *this);
}

bool eTwoPassModelMtl::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                               uint32_t options) {
    const bool result = eGeomMtl::ForEach(mark, parent, visitor, userValue, options);
    const cRecordVisit visit(mark, this, visitor, userValue, options);
    // All three are visited as children because they belong to this material, the settings
    // included.
    visit.Child(&m_texCoordGen0);
    visit.Child(&m_texCoordGen1);
    visit.Child(m_pXboxSettings);
    return result;
}

// The modes are read from the file as plain 32-bit numbers, so any value can arrive. They are
// unsigned, which makes the upper bound the only one to test.
void eTwoPassModelMtl::BoundModes() {
    if (m_nTexCoordMode >= NUM_TEXCOORD_MODES) {
        // The warning comes before the replacement, so it shows the value that was found.
        cLogWarning("TwoPassModelMtl [%s] has unknown texcoord mode [%u]; drawn with mode 0", GetName(),
                    m_nTexCoordMode);
        m_nTexCoordMode = TEXCOORD_LAYER2;
    }
    if (m_nCombineMode >= NUM_COMBINE_MODES) {
        cLogWarning("TwoPassModelMtl [%s] has unknown combine mode [%u]; drawn with mode 0", GetName(),
                    m_nCombineMode);
        m_nCombineMode = COMBINE_ADD;
    }
}
