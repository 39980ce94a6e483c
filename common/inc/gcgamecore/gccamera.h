#pragma once
// A game camera: the view of one viewport, driven by a stack of camera states.
//
// TODO(camera): the camera with its states, modes, filters and view; until it exists a camera
// holds only the override target and the mode and target of its top state, set by callers.

#include <cstdint>

#include "ccore/chandle.h"

class gcEntity;

class gcCamera {
public:
    // Modes above this one follow a target entity.
    static constexpr int MODE_TARGETS_ENTITY = 3;

    gcCamera() = default;
    gcCamera(const gcCamera&) = delete;
    gcCamera& operator=(const gcCamera&) = delete;

    // The camera whose update or state change runs now (gcCameraScope); null otherwise.
    static gcCamera* GetCurrent() { return s_pCurrent; }

    // The entity the camera's messages go to in place of its state's entity; null handle for none.
    const cHandleT<gcEntity>& GetOverrideTarget() const { return m_hOverrideTarget; }
    void SetOverrideTarget(gcEntity* entity);
    // The top state's mode (0 with no state) and its target entity.
    int GetTopMode() const { return m_nTopMode; }
    gcEntity* GetTopTarget() const;
    void SetTopState(int mode, gcEntity* target);
    // True when the top state's mode follows a target and that target is the entity.
    bool TargetsEntity(const gcEntity* entity) const;
    // Back to no override and no state.
    void Reset();

private:
    friend class gcCameraScope;

    static inline gcCamera* s_pCurrent = nullptr;

    cHandleT<gcEntity> m_hOverrideTarget;
    cHandleT<gcEntity> m_hTopTarget;
    int m_nTopMode = 0;
};
