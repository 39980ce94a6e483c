/*
 * Passes calls on to video functions through pointers that Fill and FillMore set. Until a pointer
 * is set, sizes fall back to the defaults, full screen is false and the other calls do nothing.
 * FitAspect stands apart and only does arithmetic on the sizes it is given.
 */
#include "eengine/ebase/evideoslots.h"

#include <cstdint>

void eVideoSlots::Fill(ScreenSizeFunc screenSize, PresentIntervalFunc presentInterval) {
    s_pScreenSize = screenSize;
    s_pPresentInterval = presentInterval;
}

void eVideoSlots::FillMore(ScreenSizeFunc virtualScreenSize, FullScreenFunc fullScreen, CameraGoneFunc cameraGone) {
    s_pVirtualScreenSize = virtualScreenSize;
    s_pFullScreen = fullScreen;
    s_pCameraGone = cameraGone;
}

void eVideoSlots::GetVirtualScreenSize(int* width, int* height) {
    if (s_pVirtualScreenSize) {
        s_pVirtualScreenSize(width, height);
        return;
    }
    if (width) *width = DEFAULT_WIDTH;
    if (height) *height = DEFAULT_HEIGHT;
}

bool eVideoSlots::IsFullScreen() { return s_pFullScreen && s_pFullScreen(); }

void eVideoSlots::OnCameraGone(const eCamera* camera) {
    if (s_pCameraGone) s_pCameraGone(camera);
}

void eVideoSlots::GetScreenSize(int* width, int* height) {
    if (s_pScreenSize) {
        s_pScreenSize(width, height);
        return;
    }
    if (width) *width = DEFAULT_WIDTH;
    if (height) *height = DEFAULT_HEIGHT;
}

void eVideoSlots::SetMinPresentInterval(double seconds) {
    if (s_pPresentInterval) s_pPresentInterval(seconds);
}

void eVideoSlots::FitAspect(int targetWidth, int targetHeight, int* width, int* height) {
    // Sizes that would divide by zero leave width and height as they are.
    if (*width <= 0 || *height <= 0 || targetHeight <= 0) return;
    float screen = static_cast<float>(*width) / static_cast<float>(*height);
    float target = static_cast<float>(targetWidth) / static_cast<float>(targetHeight);
    // The result keeps the screen's shape and just covers the target. A 640 x 480 screen with a
    // 1280 x 720 target gives 1280 x 960, and a 1920 x 800 screen gives 1728 x 720. In both
    // branches the side used as divisor is overwritten last.
    if (screen < target) {
        *height = static_cast<int>(static_cast<int64_t>(targetWidth) * *height / *width);
        *width = targetWidth;
    } else {
        *width = static_cast<int>(static_cast<int64_t>(targetHeight) * *width / *height);
        *height = targetHeight;
    }
}
