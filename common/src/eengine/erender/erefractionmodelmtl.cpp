/*
 * Implements the refraction variant of the view-texture model material, adding a refraction amount
 * and Xbox settings that it owns. Write and Read store the base record, layers, refraction, layer
 * colour and settings in the same order. The settings then feed the layer preparation, so they
 * have to be in place before PrepareForPlatform runs.
 */
#include "eengine/erender/erefractionmodelmtl.h"

#include "ccore/cclass.h"
#include "ccore/creadblock.h"
#include "ccore/crecordmember.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "eengine/erender/ematerialxboxsettings.h"

cCLASS_TYPE(eRefractionModelMtl, "Refraction Model Material", 314, eModelMtl);

// PrepareForPlatform reads m_pXboxSettings, so that member needs its initial value before this
// body runs.
eRefractionModelMtl::eRefractionModelMtl(cBase* owner) : eViewTextureModelMtl(owner) { PrepareForPlatform(); }

eRefractionModelMtl::~eRefractionModelMtl() { delete m_pXboxSettings; }

#if !defined(KG_FINAL)
void eRefractionModelMtl::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    eModelMtl::Write(file);
    WriteLayers(block, file);
    block.WriteFloat(m_fRefraction);
    block << m_layerColor;
    WriteSettingsBlock(file, m_pXboxSettings);
    block.End();
}
#endif

bool eRefractionModelMtl::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(VERSION) && eModelMtl::Read(file, pool);
    if (ok) {
        ReadLayers(block, file, pool);
        m_fRefraction = block.ReadFloat();
        block >> m_layerColor;
        ReadSettingsBlock(block, pool, m_pXboxSettings, "eRefractionModelMtl");
        // Catches failures from all the reads above, including a settings object that
        // ReadSettingsBlock could not load.
        ok = !block.HasFailed();
    }
    if (!ok) block.ReadFailed(Type());
    block.End();
    if (!ok) return false;
    ReportSettings(m_pXboxSettings);
    PrepareForPlatform();
    return true;
}

void eRefractionModelMtl::CopyFrom(const cBase* source) {
    const eRefractionModelMtl* from = DynamicCast<eRefractionModelMtl>(source);
    if (!from || from == this) return;
    CopyLayers(*from);
    m_fRefraction = from->m_fRefraction;
    // The settings are copied with this material as owner, since each destructor deletes its own
    // pointer.
    cRecordMember<eMaterialXboxSettings*>::Copy(m_pXboxSettings, from->m_pXboxSettings, *this);
}

bool eRefractionModelMtl::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                                  uint32_t options) {
    const bool result = eViewTextureModelMtl::ForEach(mark, parent, visitor, userValue, options);
    const cRecordVisit visit(mark, this, visitor, userValue, options);
    // Visited as a child because the material owns it; the base class's visit does not know of
    // this member.
    visit.Child(m_pXboxSettings);
    return result;
}

void eRefractionModelMtl::PrepareForPlatform() { PrepareLayers(true, m_pXboxSettings); }
