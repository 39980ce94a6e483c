#pragma once
// The settings of one weather cloud: how many particles, how they fall and how big they are, the
// cube they fill around the viewer, the depth fades, the wind's share and the stretching of quads
// along the camera's motion.
//
// Type "eWeatherEffectTemplate", "WeatherEffectTemplate", id 401. Its record is a version-4 block
// (only 4 read) around eGeomTemplate's: material, particle count, then volume size, fall heading,
// fall pitch, fall speed, near fade start, far fade length, near fade length, particle size, wind
// factor and its variance, the stretch flag (a byte), stretch scale, start, full and limit.

#include <cstdint>

#include "ccore/chandle.h"
#include "eengine/eworld/egeomtemplate.h"

class eMaterial;

class eWeatherEffectTemplate : public eGeomTemplate {
public:
    static constexpr uint32_t VERSION = 4;
    // The most particles a cloud gathers for one draw; a file's count is held to it.
    static constexpr uint32_t MAX_PARTICLES = 2000;
    // The cloud's cell is the volume size times this.
    static constexpr float CELL_SCALE = 1.4142f;

    static cType* Type();

    explicit eWeatherEffectTemplate(cBase* owner = nullptr) : eGeomTemplate(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;
    // cObject's visit, then the material.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    cType* GetInstanceType() const override;

    eMaterial* GetMaterial() const;
    // The edge of the repeating cell: volume size x 1.4142.
    float GetCellSize() const { return m_fVolumeSize * CELL_SCALE; }

    uint32_t m_nParticleCount = 500;
    float m_fFallHeading = 0.0f;
    float m_fFallPitch = -90.0f;
    float m_fFallSpeed = 1.0f;
    float m_fParticleSize = 0.1f;
    float m_fNearFadeStart = 0.0f;
    float m_fNearFadeLength = 0.0f;
    float m_fVolumeSize = 50.0f;
    float m_fFarFadeLength = 10.0f;
    float m_fWindFactor = 1.0f;
    float m_fWindFactorVariance = 0.25f;
    cHandleT<eMaterial> m_hMaterial;
    bool m_bStretch = false;
    float m_fStretchScale = 10.0f;
    float m_fStretchStart = 2.5f;
    float m_fStretchFull = 10.0f;
    float m_fStretchLimit = 100.0f;

private:
    struct Record;
    void ClampCount();
};
