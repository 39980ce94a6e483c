#pragma once
// What the audio fuzz targets share: the audio platform started on the DirectSound stand-in's
// loopback device, with a window of its own for the device to belong to.

#include "dsound/dsoundplat.h"
#include "eengine/eaudio/eaudioplatform.h"
#include "win32/winwindow.h"

inline LRESULT CALLBACK FuzzAudioWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    return DefWindowProcA(window, message, w, l);
}

// False when the platform does not start.
inline bool FuzzStartAudio() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = FuzzAudioWindowProc;
    wc.lpszClassName = "FuzzAudio";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "FuzzAudio", "f", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    PlatSetSoundLoopback(TRUE);
    return eAudioPlatform::Init(window);
}
