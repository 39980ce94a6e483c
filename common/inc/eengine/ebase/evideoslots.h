#pragma once
// The slots through which the engine libraries below the video layer reach it: the screen size that
// a camera without a rectangle takes as its viewport, and the minimum present interval that the
// engine configuration sets. The video layer fills them at start-up; until it does, the screen is the
// video layer's default size (640 x 480) and a present interval goes nowhere. Also the aspect fit
// that the camera and the video layer share. The input layer reads the virtual screen size and the
// full-screen flag through them, and a camera that goes tells the video layer through them.

class eCamera;

class eVideoSlots {
public:
    static constexpr int DEFAULT_WIDTH = 640;
    static constexpr int DEFAULT_HEIGHT = 480;

    using ScreenSizeFunc = void (*)(int* width, int* height);
    using PresentIntervalFunc = void (*)(double seconds);
    using FullScreenFunc = bool (*)();
    using CameraGoneFunc = void (*)(const eCamera* camera);

    eVideoSlots() = delete;

    // The video layer's start-up: its back-buffer size and its present-interval setter.
    static void Fill(ScreenSizeFunc screenSize, PresentIntervalFunc presentInterval);
    // The video layer's start-up: its virtual screen size, its full-screen flag and what it forgets of
    // a camera that goes.
    static void FillMore(ScreenSizeFunc virtualScreenSize, FullScreenFunc fullScreen, CameraGoneFunc cameraGone);
    // The video layer's virtual screen size; 640 x 480 while the slot is empty.
    static void GetVirtualScreenSize(int* width, int* height);
    // True when the video layer runs full screen; false while the slot is empty.
    static bool IsFullScreen();
    // Tells the video layer that the camera goes, so that nothing it cached names it; nothing while
    // the slot is empty.
    static void OnCameraGone(const eCamera* camera);
    // The video layer's back-buffer size; 640 x 480 while the slot is empty. Null outputs are skipped.
    static void GetScreenSize(int* width, int* height);
    // Hands the minimum interval between presents, in seconds, to the video layer; nothing while the
    // slot is empty.
    static void SetMinPresentInterval(double seconds);
    // Makes (width, height), the screen size on entry, the smallest rectangle of the screen's aspect
    // that holds the target; integer arithmetic. A screen or target without height changes nothing.
    static void FitAspect(int targetWidth, int targetHeight, int* width, int* height);

private:
    static inline ScreenSizeFunc s_pScreenSize = nullptr;
    static inline PresentIntervalFunc s_pPresentInterval = nullptr;
    static inline ScreenSizeFunc s_pVirtualScreenSize = nullptr;
    static inline FullScreenFunc s_pFullScreen = nullptr;
    static inline CameraGoneFunc s_pCameraGone = nullptr;
};
