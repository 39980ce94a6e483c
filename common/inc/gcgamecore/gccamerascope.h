#pragma once
// Makes a camera the current one (gcCamera::GetCurrent) while the scope lives, on the stack of the
// code that updates or changes the camera; the camera current before comes back at its end.

#include "gcgamecore/gccamera.h"

class gcCameraScope {
public:
    explicit gcCameraScope(gcCamera* camera) : m_pPrevious(gcCamera::s_pCurrent) {
        gcCamera::s_pCurrent = camera;
    }
    ~gcCameraScope() { gcCamera::s_pCurrent = m_pPrevious; }
    gcCameraScope(const gcCameraScope&) = delete;
    gcCameraScope& operator=(const gcCameraScope&) = delete;

private:
    gcCamera* m_pPrevious;
};
