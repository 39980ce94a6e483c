/*
 * Runs the wind and owns one weather effect for each template in its list. Initialize builds the
 * effects and sets the wind to its base values. Update picks a new random wind target whenever the
 * timer runs out, eases the current wind towards it and passes the resulting displacement to the
 * effects. The system registers itself as the singleton while it lives, and its effects enter and
 * leave a world through AddToWorld and RemoveFromWorld.
 */
#include "eengine/emodels/eweathersystem.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cmempool.h"
#include "ccore/cnumeric.h"
#include "ccore/crandom.h"
#include "ccore/crecord.h"
#include "eengine/emodels/eweathereffect.h"
#include "eengine/emodels/eweathereffecttemplate.h"
#include "eengine/eworld/eworld.h"

using eWS = eWeatherSystem;

// Holds the stored settings only. The effects, the timer and the current and target wind are
// outside it, so Read rebuilds them through Initialize and CopyFrom copies them by hand.
struct eWeatherSystem::Record
    : cRecord<eWS, cBase, eWS::VERSION, eWS::VERSION, cField<&eWS::m_templates>, cField<&eWS::m_fWindHeading>,
              cField<&eWS::m_fWindHeadingRange>, cField<&eWS::m_fWindPitch>, cField<&eWS::m_fWindPitchRange>,
              cField<&eWS::m_fWindStrength>, cField<&eWS::m_fWindStrengthVariance>,
              cField<&eWS::m_changeInterval>, cField<&eWS::m_fIntervalVariance>> {};

cCLASS_TYPE(eWeatherSystem, "WeatherSystem", 405, cBase);
cCLASS_FOREACH(eWeatherSystem);

eWeatherSystem::eWeatherSystem(cBase* owner) : cBase(owner) {
    cASSERTEXPR(s_pWeatherSystem == nullptr, "s_pWeatherSystem == NULL", nullptr);
    s_pWeatherSystem = this;
}

eWeatherSystem::~eWeatherSystem() {
    DeleteEffects();
    // A later system replaced this one as the singleton: it stays.
    if (s_pWeatherSystem == this) s_pWeatherSystem = nullptr;
}

#if !defined(KG_FINAL)
void eWeatherSystem::Write(cFile& file) const { Record::Write(*this, file); }
#endif

bool eWeatherSystem::Read(cFile& file, cMemPool* pool) {
    if (!Record::Read(*this, file, pool)) return false;
    Initialize(pool, false);
    return true;
}

// The system owns its effects. A slot may be null, which delete accepts.
void eWeatherSystem::DeleteEffects() {
    for (int i = 0; i < m_effects.GetSize(); ++i) delete m_effects[i];
    m_effects.SetSize(0, nullptr);
}

void eWeatherSystem::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) cBase::Initialize(pool, callBase);
    if (!pool) pool = cMemPool::GetPool(this);
    const int count = m_templates.GetSize();
    // Effects beyond the new template count are deleted before the array shrinks, or their
    // pointers would be lost. With three effects and two templates, the third goes and the first
    // two slots are handed to CreateInstance as they are.
    for (int i = count; i < m_effects.GetSize(); ++i) delete m_effects[i];
    m_effects.SetSize(count, nullptr);
    for (int i = 0; i < count; ++i) {
        eGeom* slot = m_effects[i];
        eGeomTemplate::CreateInstance(pool, this, m_templates[i].Get(), &slot);
        m_effects[i] = static_cast<eWeatherEffect*>(slot);  // the template's instance class
    }
    // A timer at zero makes the next Update choose a target at once; until then, current and
    // target wind are equal.
    m_changeTimer = cTime();
    m_windDirection.SetHeadingPitch(m_fWindHeading, m_fWindPitch);
    m_targetDirection = m_windDirection;
    m_fCurrentStrength = m_fTargetStrength = m_fWindStrength;
}

void eWeatherSystem::CopyFrom(const cBase* source) {
    const auto* from = DynamicCast<eWeatherSystem>(source);
    if (!from || from == this) return;
    // The order matters: Initialize builds the effects from the templates that the record copy
    // brings, and it resets the wind, so the source's particles and wind state can only be copied
    // after it.
    Record::CopyFrom(*this, source);
    DeleteEffects();
    Initialize(cMemPool::GetPool(this), false);
    for (int i = 0; i < m_effects.GetSize() && i < from->m_effects.GetSize(); ++i)
        if (m_effects[i] && from->m_effects[i]) m_effects[i]->CopyFrom(from->m_effects[i]);
    m_changeTimer = from->m_changeTimer;
    m_windDirection = from->m_windDirection;
    m_targetDirection = from->m_targetDirection;
    m_fCurrentStrength = from->m_fCurrentStrength;
    m_fTargetStrength = from->m_fTargetStrength;
}

void eWeatherSystem::ChooseTarget() {
    const float interval = m_changeInterval.GetSeconds();
    // Negative draws are cut to 0, so the interval only grows. With 10 seconds and a variance of
    // 50, a draw of 0.6 gives 13 seconds and a draw of -0.6 leaves 10. The strength below follows
    // the same rule.
    const float extra = Max(0.0f, cGameRandSigned() * interval * 0.01f * m_fIntervalVariance);
    m_changeTimer = cTime::FromSeconds(interval + extra);
    const float pitch = Clamp(cGameRandSigned() * m_fWindPitchRange + m_fWindPitch, -90.0f, 90.0f);
    // The heading is held at the limits, not wrapped round: 194 becomes 180.
    const float heading = Clamp(cGameRandSigned() * m_fWindHeadingRange + m_fWindHeading, -180.0f, 180.0f);
    m_targetDirection.SetHeadingPitch(heading, pitch);
    m_fTargetStrength =
        m_fWindStrength + Max(0.0f, cGameRandSigned() * m_fWindStrength * 0.01f * m_fWindStrengthVariance);
}

void eWeatherSystem::Update(cTime dt) {
    if (m_changeTimer.GetTicks() <= 0) ChooseTarget();
    m_changeTimer -= dt.GetTicks();
    // 0.98 of the current value and 0.02 of the target, as a step towards it: less rounding.
    m_fCurrentStrength += (m_fTargetStrength - m_fCurrentStrength) * WIND_BLEND;
    mVector3 towards;
    towards.Sub(m_targetDirection, m_windDirection);
    // The blend is a fixed share per call, whatever dt is. Mixing two unit vectors shortens the
    // result, so it is normalized before the strength is applied.
    m_windDirection.AddScaled(towards, WIND_BLEND);
    m_windDirection.Normalize();
    mVector3 displacement;
    // The distance the wind covers in this step; each effect scales it by its own wind factor.
    displacement.SetScaled(m_windDirection, dt.GetSeconds() * m_fCurrentStrength);
    for (int i = 0; i < m_effects.GetSize(); ++i)
        if (m_effects[i]) m_effects[i]->Update(dt, displacement);
}

void eWeatherSystem::AddToWorld(eWorld* world) {
    for (int i = 0; i < m_effects.GetSize(); ++i) {
        eWeatherEffect* effect = m_effects[i];
        if (!effect) continue;
        effect->SetWorld(world);
        world->AddGeomToBin(effect, WORLD_BIN);
        effect->SetGeomFlags(eGeom::GF_CAMERACENTERED, 0);
    }
}

void eWeatherSystem::RemoveFromWorld() {
    for (int i = 0; i < m_effects.GetSize(); ++i) {
        eWeatherEffect* effect = m_effects[i];
        // Effects that are in no world are skipped, so a repeated call does no harm. The world
        // pointer is cleared last because the removal needs it.
        if (!effect || !effect->GetWorld()) continue;
        effect->GetWorld()->RemoveGeomFromBin(effect, WORLD_BIN);
        effect->ClearWorld();
    }
}

void eWeatherSystem::GetWind(mVector3& out) const { out.SetScaled(m_windDirection, m_fCurrentStrength); }
