/*
 * Keeps one current material in a static pointer and switches it: Select ends the old one, binds
 * the view textures, then begins the new one. Copying and visiting add by hand the members that
 * the record does not list.
 */
#include "eengine/ematerial.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "ccore/crecordvisit.h"
#include "eengine/etexture.h"

cCLASS_NOCOPY(
    eMaterial, "Material", 16,
    cRecord<eMaterial, cObject, eMaterial::VERSION, eMaterial::VERSION, cField<&eMaterial::m_nBlendMode>>);
cCLASS_STARTUP(eMaterialGroup);

cCLASS(eMaterialSet, "Material Set", 35,
       cRecord<eMaterialSet, cObject, eMaterialSet::VERSION, eMaterialSet::VERSION,
               cField<&eMaterialSet::m_materials>>);
cCLASS_FOREACH(eMaterialSet);
cCLASS_STARTUP(eMaterialSetGroup);

eMaterial::eMaterial(cBase* owner) : cObject(owner) {}

eMaterial::~eMaterial() {
    // A destroyed material must not stay current, or the next EndCurrent would call End on a dead
    // object.
    if (s_pCurrent == this) s_pCurrent = nullptr;
    ReleaseStateBlock();
}

bool eMaterial::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                        uint32_t options) {
    const bool result = cObject::ForEach(mark, parent, visitor, userValue, options);
    const cRecordVisit visit(mark, this, visitor, userValue, options);
    for (const cHandleT<eTexture>& texture : m_hTextures) visit.Reference(texture);
    return result;
}

void eMaterial::CopyFrom(const cBase* source) {
    const eMaterial* from = DynamicCast<eMaterial>(source);
    if (!from || from == this) return;
    // The record holds just the blend mode, so textures, shaders and the state block are copied
    // separately.
    Record::CopyFrom(*this, source);
    for (int i = 0; i < NUM_TEXTURES; ++i) m_hTextures[i] = from->m_hTextures[i];
    m_pVertexShader = from->m_pVertexShader;
    m_pPixelShader = from->m_pPixelShader;
    CopyStateBlock(*from);
}

void eMaterial::Select(eCamera* camera, eWorld* world) {
    if (s_pCurrent == this) return;
    EndCurrent();
    BindViewTextures(camera, world);
    s_pCurrent = this;
    Begin(camera, world);
}

void eMaterial::EndCurrent() {
    eMaterial* current = s_pCurrent;
    // Cleared first, so End runs with no material current.
    s_pCurrent = nullptr;
    if (current) current->End();
}

// Forgets the current material without calling its End, unlike EndCurrent.
void eMaterial::ClearCurrent() {
    s_pCurrent = nullptr;
    s_pViewCamera = nullptr;
}

eMaterialSet::eMaterialSet(cBase* owner) : cObject(owner) {}
