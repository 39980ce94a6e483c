#pragma once
// The look of the air in a room: fog, a sky and whether weather shows. Rooms and room sets name
// one; a room uses its own, else its set's, else the world's default. Its sky is culled once per
// stamp. Primary thread only.
//
// Type "eRoomEnvironment", "Room Environment", id 565, folder "RoomEnvironments", extension "re",
// flags 0. Its record is a version-2 block (only version 2 reads): the cObject part, fog enabled,
// fog start, fog end, fog colour, sky handle, weather enabled, transition time (ticks).

#include <cstdint>

#include "ccore/cgroupt.h"
#include "ccore/chandle.h"
#include "ccore/cobject.h"
#include "ccore/ctime.h"

class eCamera;
class eCameraBins;
class mFrustum;

class eRoomEnvironment : public cObject {
public:
    static constexpr uint32_t VERSION = 2;
    static constexpr const char* TYPE_DIRECTORY = "RoomEnvironments";
    static constexpr const char* TYPE_EXTENSION = "re";
    static constexpr uint32_t TYPE_FLAGS = 0;

    static cType* Type();
    // The environment the handle names; null when it names none.
    static eRoomEnvironment* FromHandle(cHandle environment);

    explicit eRoomEnvironment(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Version 2 only; a failed read keeps the environment as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // The base visit, then the sky.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    void CopyFrom(const cBase* source) override;

    // How the sky is culled; the models' start-up installs it (the world links no sky code).
    using SkyCull = void (*)(cHandle sky, int stamp, eCamera* camera, const mFrustum* frustum,
                             eCameraBins* bins);
    static void SetSkyCull(SkyCull cull) { s_pCullSky = cull; }

    // The sky's geoms into the draw list, once per stamp.
    void Cull(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins);

    cTime GetTransitionTime() const { return m_transitionTime; }
    bool IsFogEnabled() const { return m_bFogEnabled; }
    float GetFogStart() const { return m_fFogStart; }
    float GetFogEnd() const { return m_fFogEnd; }
    uint32_t GetFogColor() const { return m_nFogColor; }
    cHandle GetSky() const { return m_hSky; }
    bool IsWeatherEnabled() const { return m_bWeatherEnabled; }
    int GetQueryStamp() const { return m_nQueryStamp; }

    void SetTransitionTime(cTime time) { m_transitionTime = time; }
    void SetFog(bool enabled, float start, float end, uint32_t color) {
        m_bFogEnabled = enabled;
        m_fFogStart = start;
        m_fFogEnd = end;
        m_nFogColor = color;
    }
    void SetSky(cHandle sky) { m_hSky = sky; }
    void SetWeatherEnabled(bool enabled) { m_bWeatherEnabled = enabled; }

private:
    cTime m_transitionTime{cTime::TICKS_PER_SECOND};
    bool m_bFogEnabled = false;
    float m_fFogStart = 50.0f;
    float m_fFogEnd = 400.0f;
    uint32_t m_nFogColor = 0;
    cHandle m_hSky;
    bool m_bWeatherEnabled = false;
    int m_nQueryStamp = 0;

    static inline SkyCull s_pCullSky = nullptr;
};

// The group of eRoomEnvironment: id 566, "RoomEnvironmentGroup".
cGROUP_CLASS(eRoomEnvironmentGroup, eRoomEnvironment, 566);
