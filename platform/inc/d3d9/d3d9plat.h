#pragma once
// Test hooks of the Direct3D 9 stand-in: capabilities, formats and adapters to report, failures to
// inject, lost devices, the call log, live objects, backends, frame dumps and surface read-back.

#include <cstddef>
#include <cstdint>
#include <string>

#include "d3d9/d3d9.h"

// Capabilities every adapter reports from now on; null restores the defaults.
void PlatD3D9SetCaps(const D3DCAPS9* caps);
// The default capabilities: shaders 1.1, full-screen gamma and everything the renderer checks.
void PlatD3D9GetDefaultCaps(D3DCAPS9* caps);
// Makes CheckDeviceFormat accept or refuse the format for the usage (0, D3DUSAGE_RENDERTARGET or
// D3DUSAGE_DEPTHSTENCIL).
void PlatD3D9SetFormatSupported(D3DFORMAT format, DWORD usage, BOOL supported);
void PlatD3D9SetAdapterCount(UINT count);
// The mode every adapter reports as current; null restores 1024 x 768 X8R8G8B8 at 60 Hz.
void PlatD3D9SetDisplayMode(const D3DDISPLAYMODE* mode);
// Capabilities, formats, adapters, display mode, failures, backend, frame dump and OpenGL wrap back
// to defaults.
void PlatD3D9ResetHooks();

// Queues one failure of the method's next call (by its name, e.g. "CreateDevice"); several queue in
// order. "Direct3DCreate9" makes that call return null. KG_D3D9_FAIL="Method:RESULT;..." queues
// the same at the first Direct3DCreate9 (RESULT a D3DERR_ name, E_FAIL, E_OUTOFMEMORY or a number).
// False for an unknown method name.
BOOL PlatD3D9FailNext(const char* method, HRESULT result);
void PlatD3D9ClearFailures();

// Loses the device: Present and TestCooperativeLevel give D3DERR_DEVICELOST, and once resettable
// TestCooperativeLevel gives D3DERR_DEVICENOTRESET and Reset may bring it back.
void PlatD3D9LoseDevice(IDirect3DDevice9* device, BOOL resettable);

// Other threads draw with the device too (TRUE; a movie renderer's presenter), or one of them
// stopped (FALSE). While any does, the OpenGL context is taken for each call and let go after it.
void PlatD3D9ShareDevice(IDirect3DDevice9* device, BOOL shared);

// Calls of the method on the device since its creation or the last clear (every call is counted,
// failed ones too); a null device counts the Direct3D objects' own calls.
UINT PlatD3D9CountCalls(IDirect3DDevice9* device, const char* method);
void PlatD3D9ClearCallLog(IDirect3DDevice9* device);
// Turns the text lines ("SetRenderState(D3DRS_ZENABLE, 1)") on or off; off by default.
void PlatD3D9SetCallLog(IDirect3DDevice9* device, BOOL text);
// The text lines so far, each ending in a newline.
std::string PlatD3D9GetCallLog(IDirect3DDevice9* device);

// Objects alive now: Direct3D objects, devices and every resource.
UINT PlatD3D9LiveObjectCount();
// Logs each live object with its creating call; returns their number. Runs at exit too.
UINT PlatD3D9ReportLiveObjects();

// The drawing backend of devices created from now on: "gl" (OpenGL 3.3, headless through EGL;
// the default, falling back to "null" where no context can be made) or "null" (draws nothing,
// clears and copies host surfaces); KG_D3D9_BACKEND chooses at CreateDevice when no call did.
// False when unknown.
BOOL PlatD3D9SetBackend(const char* name);

// Devices of the "gl" backend created from now on call each OpenGL entry point through the function
// `wrap` returns for its name ("glDrawArrays") and the driver's entry, so that a tool can watch the
// calls; null, the default, calls the driver's own. Devices already made keep what they loaded.
using PlatD3D9GLWrap = void* (*)(const char* name, void* entry);
void PlatD3D9SetGLWrap(PlatD3D9GLWrap wrap);

// With a folder, every Present writes <folder>/frame-NNNNNN.png (from 000001, 8-bit RGB); an empty
// or null folder stops. Without a call, KG_FRAMEDUMP gives the folder at CreateDevice; in a test run
// (KG_TEST_RUN) KG_FRAMEDUMP_FIRST=N then writes frames N on only, the earlier ones counted. The folder
// and its missing parents are made at the first frame. A frame that cannot be written is logged
// once with the reason and leaves no file, and that device writes no more frames into the folder.
void PlatD3D9SetFrameDump(const char* folder);
// True once a frame of this process could not be dumped (until PlatD3D9ResetHooks).
BOOL PlatD3D9FrameDumpFailed();

// Where a device's frames go: its backend's name, whether a window on a display shows them, and
// the folder they are dumped into as a full path (empty when they are not).
struct PlatD3D9Output {
    std::string backend;
    BOOL bWindow = FALSE;
    std::string frameDump;
};
PlatD3D9Output PlatD3D9GetOutput(IDirect3DDevice9* device);
// Bytes of buffer and texture contents the device's backend has handed its driver since the
// device was made; a frame's uploads are the difference across it. The "null" backend hands none.
uint64_t PlatD3D9GetUploadedBytes(IDirect3DDevice9* device);

// The surface as A8R8G8B8 rows of the given pitch (at least width x 4); false for formats that
// cannot be read back.
BOOL PlatD3D9ReadSurface(IDirect3DSurface9* surface, void* pixels, INT pitch);
// The host bytes behind a buffer, write-only ones included, and their size.
const void* PlatD3D9GetBufferBytes(IDirect3DResource9* buffer, UINT* size);

// Text of a vs_1_1 or ps_1_1 token stream, one instruction a line ("mov oPos, v0"), after the version
// line; false, with the reason logged, when the stream is invalid.
BOOL PlatD3D9Disassemble(const DWORD* tokens, std::string* text);
