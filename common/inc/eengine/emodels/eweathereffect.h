#pragma once
// A weather cloud: small quads filling a cube around the viewer that repeats in every direction, so
// the camera never leaves it. The positions live in one cell of the repeat, each component in
// [-C/2, C/2] for the template's cell size C; they fall and drift with the weather system's wind,
// wrapping by whole cells. Drawn around whichever camera sees it, with no distance fade. Placed by
// the game generator, so machines that share its state see one cloud. Primary thread only.
//
// Type "eWeatherEffect", "WeatherEffect", id 402, made with 16-byte alignment. Its record is a
// version-1 block (only 1 read) around eGeom's.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/ctime.h"
#include "eengine/eworld/egeom.h"
#include "mmath/mvector3.h"

class eWeatherEffectTemplate;

class eWeatherEffect : public eGeom {
public:
    static constexpr uint32_t VERSION = 1;
    // Render switch of weather.
    static constexpr uint32_t RENDER_WEATHER = 0x100;
    // The depth range handed to the material with every cloud.
    static constexpr float DRAW_NEAR = 0.01f, DRAW_FAR_START = 9999.99f, DRAW_FAR = 10000.0f;

    static cType* Type();

    explicit eWeatherEffect(cBase* owner = nullptr) : eGeom(owner) {}
    ~eWeatherEffect() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The positions spread over the cell by the game generator (z, y, x of each); the bin mask from
    // the material.
    void Initialize(cMemPool* pool, bool callBase) override;
    // The eGeom copy, then the positions.
    void CopyFrom(const cBase* source) override;

    // One fall step and the wind's displacement times the (varied) wind factor; each component is
    // wrapped back into the cell whatever the distance moved. Nothing without template.
    void Update(cTime dt, const mVector3& windDisplacement);
    // One entry per pass stamp, faded by the camera's weather amount; none for a redraw pass, with
    // weather off, or without template or material.
    void Cull(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins, uint32_t clipFlags,
              int redrawCount, eMaterial* const* redrawMaterials, float fade) override;
    // The positions in the draw box in front of the camera, depth-faded, as quads (at most
    // MAX_PARTICLES), through the entry's weather material.
    void Draw(const eDrawInfo& entry) override;

    const eWeatherEffectTemplate* GetSettings() const;
    const cArray<mVector3>& GetPositions() const { return m_positions; }
    cArray<mVector3>& GetPositions() { return m_positions; }

private:
    struct Record;
    // The particles of the draw box with their alphas; their count.
    int32_t Gather(const eWeatherEffectTemplate& settings, const mVector3& cell, const mVector3& forward,
                   mVector3* out, float* alphas) const;

    cArray<mVector3> m_positions;
};
