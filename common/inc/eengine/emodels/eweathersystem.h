#pragma once
// The weather of a map: the clouds made from its list of effect templates, and a slowly turning
// wind that drifts them and blows the particle systems that take wind. At most one lives at a time
// (the singleton); the map creates it, adds its clouds to the world, updates it once per map update
// and deletes it. Its random draws come from the game generator. Primary thread only.
//
// Type "eWeatherSystem", "WeatherSystem", id 405, made with 16-byte alignment. Its record is a
// version-2 block (only 2 read): the effect templates (a count, then each handle's reference), wind
// heading and its range, pitch and its range, strength and its variance, the change interval (ticks)
// and its variance.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cbase.h"
#include "ccore/chandle.h"
#include "ccore/ctime.h"
#include "mmath/mvector3.h"

class eWeatherEffect;
class eWeatherEffectTemplate;
class eWorld;

class eWeatherSystem : public cBase {
public:
    static constexpr uint32_t VERSION = 2;
    // The world bin of the clouds.
    static constexpr int WORLD_BIN = 1;
    // The share of the target that the wind takes on every update.
    static constexpr float WIND_BLEND = 0.02f;

    static cType* Type();

    // Becomes the singleton (asserting that none lives; a second one replaces the first).
    explicit eWeatherSystem(cBase* owner = nullptr);
    // Deletes the clouds; clears the singleton when it is this system.
    ~eWeatherSystem() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // The record, then Initialize (pool, no base call) when it read.
    bool Read(cFile& file, cMemPool* pool) override;
    // One cloud per template (owned, made in the pool), the change timer 0, the wind at the
    // configured heading, pitch and strength.
    void Initialize(cMemPool* pool, bool callBase) override;
    // The templates, the clouds, the wind settings and state.
    void CopyFrom(const cBase* source) override;
    // cBase's visit, then every template that resolves.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    // A new wind target when the timer has run out; the wind blends 2% towards it; every cloud moves.
    void Update(cTime dt);
    // Every cloud into the world's bin 1, camera-centred.
    void AddToWorld(eWorld* world);
    // Every cloud out of bin 1 and out of its world.
    void RemoveFromWorld();

    // Wind direction times its current strength.
    void GetWind(mVector3& out) const;
    static eWeatherSystem* Get() { return s_pWeatherSystem; }

    int GetEffectCount() const { return m_effects.GetSize(); }
    eWeatherEffect* GetEffect(int i) const { return m_effects[i]; }
    const mVector3& GetWindDirection() const { return m_windDirection; }
    const mVector3& GetTargetDirection() const { return m_targetDirection; }
    float GetCurrentStrength() const { return m_fCurrentStrength; }
    float GetTargetStrength() const { return m_fTargetStrength; }
    cTime GetChangeTimer() const { return m_changeTimer; }

    cArray<cHandleT<eWeatherEffectTemplate>> m_templates;
    float m_fWindHeading = 0.0f;
    float m_fWindHeadingRange = 45.0f;
    float m_fWindPitch = -45.0f;
    float m_fWindPitchRange = 30.0f;
    float m_fWindStrength = 5.0f;
    float m_fWindStrengthVariance = 0.0f;  // percent
    cTime m_changeInterval;
    float m_fIntervalVariance = 0.5f;  // percent

private:
    struct Record;
    void DeleteEffects();
    // A new target direction and strength, and the time until the next.
    void ChooseTarget();

    cArray<eWeatherEffect*> m_effects;
    cTime m_changeTimer;
    mVector3 m_windDirection = mVector3::Zero();
    mVector3 m_targetDirection = mVector3::Zero();
    float m_fCurrentStrength = 0.0f;
    float m_fTargetStrength = 0.0f;

    static inline eWeatherSystem* s_pWeatherSystem = nullptr;
};
