/*
 * Gives model materials their colours, their shader choice and the handling of optional Xbox
 * settings. Subclasses call ReadSettingsBlock and WriteSettingsBlock from their own Read and
 * Write, then ReportSettings once reading has succeeded. ConfigureFromSettings lets the settings
 * object supply the shaders and tells whether the set is complete.
 */
#include "eengine/erender/emodelmtl.h"

#include "ccore/cclass.h"
#include "ccore/clog.h"
#include "ccore/cmempool.h"
#include "ccore/creadblock.h"
#include "ccore/crecord.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "eengine/ebase/eplatformblock.h"
#include "eengine/erender/ematerialxboxsettings.h"
#include "eengine/erender/etexcoordgen.h"
#include "eengine/eworld/ecamera.h"

cCLASS_NOCOPY(eModelMtl, "Model Material", 19,
              cRecord<eModelMtl, eGeomMtl, eModelMtl::VERSION, eModelMtl::VERSION,
                      cField<&eModelMtl::m_color>, cField<&eModelMtl::m_emissive>>);

cCLASS(eModelMtlSet, "Model Material Set", 37,
       cRecord<eModelMtlSet, eGeomMtlSet, eModelMtlSet::VERSION, eModelMtlSet::VERSION>);

eModelMtl::eModelMtl(cBase* owner) : eGeomMtl(owner) {}

// An override that is missing or is not a model material leaves the given material in use. Both
// pointers must be non-null.
eGeomMtl* eModelMtl::ForCamera(eGeomMtl* material, const eCamera* camera) {
    eGeomMtl* over = material->GetOverride(camera->GetMaterialOverride(), Type());
    return over ? over : material;
}

eVertexShader* eModelMtl::ChooseShader(const eGeomMtl* material, bool colorStream) {
    const eModelMtl* model = DynamicCast<eModelMtl>(material);
    // Geometry without a colour stream gets the plain vertex shader; a material that is not a
    // model material has just the one.
    if (!model || colorStream) return material->m_pVertexShader;
    return model->GetPlainVertexShader();
}

void eModelMtl::CopyFrom(const cBase* source) {
    const eModelMtl* from = DynamicCast<eModelMtl>(source);
    if (!from || from == this) return;
    eGeomMtl::CopyFrom(source);
    m_color = from->m_color;
    m_emissive = from->m_emissive;
    m_pPlainVertexShader = from->m_pPlainVertexShader;
}

void eModelMtl::ClearShaders() {
    m_pVertexShader = nullptr;
    m_pPlainVertexShader = nullptr;
    m_pPixelShader = nullptr;
}

bool eModelMtl::ConfigureFromSettings(eMaterialXboxSettings* settings) {
    // Cleared first, so that HasAllShaders judges what Configure supplied and not leftovers. With
    // null settings the shaders stay cleared and the result is false.
    ClearShaders();
    if (!settings) return false;
    settings->Configure(this);
    return HasAllShaders();
}

void eModelMtl::ReadSettingsBlock(cReadBlock& block, cMemPool* pool, eMaterialXboxSettings*& settings,
                                  const char* typeName) {
    constexpr uint32_t PLATFORM_VERSION = 2;
    if (block.HasFailed() || !ePlatformBlockFits(block.GetFile(), typeName, PLATFORM_VERSION)) return;
    cReadBlock platform(block.GetFile(), PLATFORM_VERSION, true);
    bool ok = true;
    // The lowest and highest accepted versions are both 2. Any other version leaves settings as it
    // was and does not fail the outer block.
    if (ePlatformBlockReadable(platform, typeName, PLATFORM_VERSION, PLATFORM_VERSION)) {
        // eReadOwnedBase needs a reference to a cBase pointer, so the slot goes through a local
        // and is stored back even after a failure. The required type makes the cast back valid.
        cBase* object = settings;
        ok = eReadOwnedBase(platform, pool, this, object, eMaterialXboxSettings::Type());
        settings = static_cast<eMaterialXboxSettings*>(object);
    }
    platform.End();
    // The outer block is failed only after the nested one has ended; callers notice through
    // HasFailed.
    if (!ok) block.FailBlock();
}

#if !defined(KG_FINAL)
void eModelMtl::WriteSettingsBlock(cFile& file, const eMaterialXboxSettings* settings) {
    // This version must equal PLATFORM_VERSION in ReadSettingsBlock, which accepts no other.
    cWriteBlock platform(file, 2);
    platform.WriteObjectRef(settings);
    platform.End();
}
#endif

void eModelMtl::ReportSettings(const eMaterialXboxSettings* settings) const {
    if (!settings || settings->IsConfigured()) return;
    cLogError(
        "Material [%s] uses xbox settings type [%s], but it is not configured correctly. Please remove the "
        "xbox settings or configure it correctly.",
        GetName(), settings->GetType()->GetDisplayName());
}

bool eModelMtl::IsIdentity(const eTexCoordGen& generator) {
    if (generator.m_nMode != eTexCoordGen::MODE_TRANSFORM) return false;
    for (int i = 0; i < eTexCoordGen::NUM_WAVES; ++i) {
        const mWave& wave = generator.m_waves[i];
        const bool scale = i == eTexCoordGen::WAVE_SCALEU || i == eTexCoordGen::WAVE_SCALEV;
        // Scale waves must have type 1 and the others type 0, all with base 0, amplitude 1, phase
        // 0 and frequency 1. A U scale of amplitude 2, for instance, is not identity. The
        // comparison is exact, so a nearly neutral wave fails too.
        if (wave.m_nType != (scale ? 1u : 0u) || wave.m_fBase != 0.0f || wave.m_fAmplitude != 1.0f ||
            wave.m_fPhase != 0.0f || wave.m_fFrequency != 1.0f)
            return false;
    }
    return true;
}

// Marks the block as failed as well as returning false, so a caller may ignore the result and test
// HasFailed later.
bool eReadOwnedBase(cReadBlock& block, cMemPool* pool, cBase* owner, cBase*& slot, const cType* required) {
    if (block.ReadObject(pool, owner, slot, required)) return true;
    block.FailBlock();
    return false;
}

eModelMtlSet::eModelMtlSet(cBase* owner) : eGeomMtlSet(owner) {}
