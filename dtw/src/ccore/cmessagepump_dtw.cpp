/*
 * Turns window messages into quit, activation and device-change signals. PumpMessages drains the
 * queue and dispatches into WndProc, which runs the registered callbacks inside that call. A close
 * takes two steps: WM_CLOSE posts a quit, then the pump meets WM_QUIT and sets the flag that makes
 * later calls return false until ResetQuit.
 */
#include "ccore/cassert.h"
#include "ccore/ccore.h"
#include "ccore/cfilesystem.h"
#include "ccore/cthread.h"
#include "win32/winwindow.h"

namespace {

// Written during start-up or on the primary thread only, so no lock.
bool s_bQuit = false;
bool s_bActive = true;  // the application starts active
cCore::ActivateFunc s_pActivate = nullptr;
uint32_t s_nActivateUser = 0;
cCore::DeviceChangeFunc s_pDeviceChange = nullptr;
uint32_t s_nDeviceChangeUser = 0;
cCore::FileSystemErrorFunc s_pFileSystemError = nullptr;

// Only changes reach the callback: as the state starts true, a first message with wParam 1 calls
// nothing. The state is kept even while no callback is set.
void OnActivateApp(WPARAM wParam) {
    bool active = wParam == 1;  // any other value counts as inactive
    if (active == s_bActive) return;
    s_bActive = active;
    if (s_pActivate) s_pActivate(active, s_nActivateUser);
}

}  // namespace

LRESULT CALLBACK cCore::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
        case WM_QUIT:
            // The window lives on until the end of shutdown; the close becomes a quit.
            PostQuitMessage(0);
            return 1;
        case WM_DESTROY:
            return 0;
        case WM_ACTIVATEAPP:
            OnActivateApp(wParam);
            return 0;
        case WM_DEVICECHANGE:
            if (s_pDeviceChange) s_pDeviceChange(s_nDeviceChangeUser);
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

bool cCore::PumpMessages() {
    // clang-format off
    cASSERT(cThread::InPrimary( ));
    // clang-format on
    if (s_bQuit) return false;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        // A quit message belongs to no window, so DispatchMessageA brings it to no window
        // procedure and the loop has to catch it here.
        if (msg.message == WM_QUIT) {
            s_bQuit = true;
            return false;  // whatever follows stays queued
        }
    }
    CheckFileSystemStatus();
    return !IsRestartRequested();
}

void cCore::RequestQuit() { s_bQuit = true; }
bool cCore::IsQuitRequested() { return s_bQuit; }
void cCore::ResetQuit() { s_bQuit = false; }

// The read error behind the status is not cleared here, so the callback runs again on each pump
// that empties the queue.
void cCore::CheckFileSystemStatus() {
    int status = cFileSystem::GetStatus();
    if (status != cFileSystem::STATUS_READY && s_pFileSystemError) s_pFileSystemError(status);
}

void cCore::SetActivateCallback(ActivateFunc callback, uint32_t userValue) {
    s_pActivate = callback;
    s_nActivateUser = userValue;
}

void cCore::SetDeviceChangeCallback(DeviceChangeFunc callback, uint32_t userValue) {
    s_pDeviceChange = callback;
    s_nDeviceChangeUser = userValue;
}

void cCore::SetFileSystemErrorCallback(FileSystemErrorFunc callback) { s_pFileSystemError = callback; }
