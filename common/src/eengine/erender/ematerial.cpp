/*
 * Keeps track of the one material that is current on the device and holds what materials share:
 * textures, shaders, a state block and platform-block helpers. Select ends the current material,
 * binds view textures and begins the new one, all through the static s_pCurrent. EndCurrent,
 * ClearCurrent and Resume change that pointer in other ways, so they must be chosen by whether End
 * and Begin should run.
 */
#include "eengine/erender/ematerial.h"

#include "ccore/cclass.h"
#include "ccore/cmempool.h"
#include "ccore/cnewobject.h"
#include "ccore/creadblock.h"
#include "ccore/crecord.h"
#include "ccore/crecordvisit.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "eengine/ebase/eobjectserial.h"
#include "eengine/ebase/eplatformblock.h"
#include "eengine/erender/etexcoordgen.h"
#include "eengine/erender/etexture.h"

cCLASS_NOCOPY(
    eMaterial, "Material", 16,
    cRecord<eMaterial, cObject, eMaterial::VERSION, eMaterial::VERSION, cField<&eMaterial::m_nBlendMode>>);
cCLASS_STARTUP(eMaterialGroup);

cCLASS(eMaterialSet, "Material Set", 35,
       cRecord<eMaterialSet, cObject, eMaterialSet::VERSION, eMaterialSet::VERSION,
               cField<&eMaterialSet::m_materials>>);
cCLASS_FOREACH(eMaterialSet);
cCLASS_STARTUP(eMaterialSetGroup);

eMaterial::eMaterial(cBase* owner) : cObject(owner), m_nSerial(eNextObjectSerial()) {}

eMaterial::~eMaterial() {
    // Without this, a later EndCurrent would call End on a destroyed object.
    if (s_pCurrent == this) s_pCurrent = nullptr;
    ReleaseStateBlock();
}

bool eMaterial::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                        uint32_t options) {
    const bool result = cObject::ForEach(mark, parent, visitor, userValue, options);
    const cRecordVisit visit(mark, this, visitor, userValue, options);
    // The handles are not in the field record, so they are reported to the visitor here.
    for (const cHandleT<eTexture>& texture : m_hTextures) visit.Reference(texture);
    return result;
}

void eMaterial::CopyFrom(const cBase* source) {
    const eMaterial* from = DynamicCast<eMaterial>(source);
    if (!from || from == this) return;
    Record::CopyFrom(*this, source);
    // Textures, shaders and the state block lie outside the record and are copied by hand.
    // m_nSerial is left alone, so the copy keeps its own serial.
    for (int i = 0; i < NUM_TEXTURES; ++i) m_hTextures[i] = from->m_hTextures[i];
    m_pVertexShader = from->m_pVertexShader;
    m_pPixelShader = from->m_pPixelShader;
    CopyStateBlock(*from);
}

void eMaterial::Select(eCamera* camera, eWorld* world) {
    // Selecting the current material again does nothing, even with another camera or world; call
    // EndCurrent first if Begin must run for the new ones.
    if (s_pCurrent == this) return;
    EndCurrent();
    BindViewTextures(camera, world);
    s_pCurrent = this;
    Begin(camera, world);
}

void eMaterial::EndCurrent() {
    eMaterial* current = s_pCurrent;
    // Cleared before End runs, so no material counts as current during that call.
    s_pCurrent = nullptr;
    if (current) current->End();
}

// Forgets the current material without calling its End, and the view camera with it.
void eMaterial::ClearCurrent() {
    s_pCurrent = nullptr;
    s_pViewCamera = nullptr;
}

// Neither ends the previous material nor binds view textures, and passes null for camera and
// world, so Begin must cope with both being null.
void eMaterial::Resume(eMaterial* material) {
    s_pCurrent = material;
    if (material) material->Begin(nullptr, nullptr);
}

eMaterialSet::eMaterialSet(cBase* owner) : cObject(owner) {}

cMemPool* eMaterial::GetOwnPool() const {
    cMemPool* pool = cMemPool::GetPool(this);
    return pool ? pool : cMemPool::GetGlobal();
}

bool eMaterial::ReadEmptyPlatformBlock(cReadBlock& block, uint32_t current) {
    const char* typeName = GetType()->GetTypeName();
    if (block.HasFailed() || !ePlatformBlockFits(block.GetFile(), typeName, current)) return false;
    cReadBlock platform(block.GetFile(), current, true);
    // Versions 1 to current are accepted. The contents are skipped, and End runs whether or not
    // the block was readable.
    const bool readable = ePlatformBlockReadable(platform, typeName, 1, current);
    if (readable) platform.Skip();
    platform.End();
    return readable;
}

#if !defined(KG_FINAL)
void eMaterial::WriteEmptyPlatformBlock(cFile& file, uint32_t version) {
    cWriteBlock platform(file, version);
    platform.End();
}
#endif

// Creates or deletes the generator only when its presence differs from what is wanted, so repeated
// calls are harmless and an existing generator keeps its settings.
void eMaterial::SyncTexCoordGen(bool wanted, eTexCoordGen*& generator) {
    if (wanted && !generator)
        generator = static_cast<eTexCoordGen*>(cNewObject<eTexCoordGen>(GetOwnPool(), this));
    if (!wanted && generator) {
        delete generator;
        generator = nullptr;
    }
}
