/*
 * Implements a model material with one texture, an optional texture coordinate generator and
 * optional Xbox settings, the last two owned by the material. Write and Read go through the same
 * sequence, so a change to one needs the same change in the other. After a successful read the
 * settings are checked and the material is prepared for the platform.
 */
#include "eengine/erender/eonepassmodelmtl.h"

#include "ccore/cclass.h"
#include "ccore/clog.h"
#include "ccore/creadblock.h"
#include "ccore/crecordmember.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "eengine/erender/ematerialxboxsettings.h"
#include "eengine/erender/etexcoordgen.h"
#include "eengine/erender/etexture.h"

cCLASS_TYPE(eOnePassModelMtl, "One Pass Model Material", 27, eModelMtl);

// During construction a call reaches this class's version at most, so subclasses prepare again in
// their own constructors.
eOnePassModelMtl::eOnePassModelMtl(cBase* owner) : eModelMtl(owner) { PrepareForPlatform(); }

eOnePassModelMtl::~eOnePassModelMtl() {
    delete m_pTexCoordGen;
    delete m_pXboxSettings;
}

#if !defined(KG_FINAL)
void eOnePassModelMtl::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    eModelMtl::Write(file);
    block << m_hTextures[0];
    block.WriteU32(m_nTexCoordMode);
    block.WriteObjectRef(m_pTexCoordGen);
    WriteSettingsBlock(file, m_pXboxSettings);
    block.End();
}
#endif

bool eOnePassModelMtl::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(VERSION) && eModelMtl::Read(file, pool);
    if (ok) {
        block >> m_hTextures[0];
        m_nTexCoordMode = block.ReadU32();
        eReadOwnedObject(block, pool, this, m_pTexCoordGen);
        ReadSettingsBlock(block, pool, m_pXboxSettings, "eOnePassModelMtl");
        // Failures in the texture, mode, generator or settings are all gathered here through the
        // block's state.
        ok = !block.HasFailed();
    }
    if (!ok) block.ReadFailed(Type());
    block.End();
    // A failed read returns before preparation, and the members keep whatever was read up to then.
    if (!ok) return false;
    ReportSettings(m_pXboxSettings);
    PrepareForPlatform();
    // Generated coordinates that change nothing are only reported; the material still loads and
    // the generator stays.
    if (m_nTexCoordMode == TEXCOORD_GENERATED && m_pTexCoordGen && IsIdentity(*m_pTexCoordGen))
        cLogWarning("Performance warning: OnePassModelMtl [%s] uses texcoord gen that is identity!",
                    GetName());
    return true;
}

void eOnePassModelMtl::CopyFrom(const cBase* source) {
    const eOnePassModelMtl* from = DynamicCast<eOnePassModelMtl>(source);
    if (!from || from == this) return;
    eModelMtl::CopyFrom(source);
    m_nTexCoordMode = from->m_nTexCoordMode;
    // The destructor deletes both objects, so two materials must not share them; the copy is made
    // with this material as owner.
    cRecordMember<eTexCoordGen*>::Copy(m_pTexCoordGen, from->m_pTexCoordGen, *this);
    cRecordMember<eMaterialXboxSettings*>::Copy(m_pXboxSettings, from->m_pXboxSettings, *this);
}

bool eOnePassModelMtl::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                               uint32_t options) {
    const bool result = eGeomMtl::ForEach(mark, parent, visitor, userValue, options);
    const cRecordVisit visit(mark, this, visitor, userValue, options);
    // Owned objects are visited as children, unlike the textures, which eMaterial::ForEach visits
    // as references.
    visit.Child(m_pTexCoordGen);
    visit.Child(m_pXboxSettings);
    return result;
}
