#pragma once
// Names the camera whose states are being updated, or whose push is sending its message, for as
// long as the scope lives; the previous camera comes back when it ends. Scripts' "current camera"
// resolves to it. Main thread only.

class gcCamera;

class gcCameraScope {
public:
    explicit gcCameraScope(gcCamera* camera) : m_pPrevious(s_pCurrent) { s_pCurrent = camera; }
    ~gcCameraScope() { s_pCurrent = m_pPrevious; }
    gcCameraScope(const gcCameraScope&) = delete;
    gcCameraScope& operator=(const gcCameraScope&) = delete;

    // The camera of the innermost scope; null outside every scope.
    static gcCamera* GetCurrent() { return s_pCurrent; }

private:
    static inline gcCamera* s_pCurrent = nullptr;
    gcCamera* m_pPrevious;
};
