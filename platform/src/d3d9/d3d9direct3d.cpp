// The Direct3D object: adapters, display modes, capabilities, format checks and device creation,
// as the test hooks set them.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "d3d9/d3d9plat.h"
#include "d3d9buffer.h"
#include "d3d9calllog.h"
#include "d3d9device.h"
#include "d3d9settings.h"
#include "d3d9shader.h"
#include "d3d9surface.h"

namespace {

// The folder current when the process started, before the program made its own folder current: a
// relative KG_FRAMEDUMP names a folder there, where it was typed.
const std::string s_startFolder = [] {
    // getcwd returns null when the path does not fit in the buffer; the empty string then makes
    // FrameDumpFolder pass a relative name on as typed.
    char folder[4096];
    return getcwd(folder, sizeof(folder)) ? std::string(folder) : std::string();
}();

// Empty when the variable is unset or empty. A leading slash or backslash marks a full path, kept
// as it is; anything else is joined to the start folder, so "shots" typed in /work becomes
// /work/shots.
std::string FrameDumpFolder() {
    const char* dump = std::getenv("KG_FRAMEDUMP");
    if (!dump || !*dump) return std::string();
    if (dump[0] == '/' || dump[0] == '\\' || s_startFolder.empty()) return dump;
    return s_startFolder + "/" + dump;
}

// The Direct3D objects' own calls, counted apart from any device.
struct GlobalLog {
    std::mutex mutex;
    PlatD3D9CallLog log;
};
GlobalLog& TheGlobalLog() {
    static GlobalLog s_log;
    return s_log;
}

// Notes the call and returns the log's answer; the HRESULT methods hand anything but D3D_OK
// straight back. The lock is dropped on return, so it is not held while a method does its work.
HRESULT Enter(ePlatD3D9Method method) {
    GlobalLog& g = TheGlobalLog();
    std::lock_guard<std::mutex> guard(g.mutex);
    return g.log.Enter(method);
}

const DWORD BEHAVIOR_FLAGS = 0x2u /* FPU_PRESERVE */ | D3DCREATE_MULTITHREADED |
                             D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING;

// Keeps no settings of its own: the methods enter the global log and then read the current
// settings, so changed settings show on the next call.
class PlatD3D9Direct3D final : public PlatD3D9Counted<IDirect3D9> {
public:
    PlatD3D9Direct3D() : PlatD3D9Counted("Direct3DCreate9") {}

    UINT GetAdapterCount() override {
        // The result is dropped because a UINT return has no room for a failure code.
        Enter(D3D9M_GetAdapterCount);
        return PlatD3D9CurrentSettings().nAdapters;
    }

    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
        if (HRESULT hr = Enter(D3D9M_GetAdapterDisplayMode)) return hr;
        PlatD3D9Settings settings = PlatD3D9CurrentSettings();
        if (adapter >= settings.nAdapters || !mode)
            return PlatD3D9Log("GetAdapterDisplayMode", "no adapter %u", adapter), D3DERR_INVALIDCALL;
        *mode = settings.mode;
        return D3D_OK;
    }

    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override {
        if (HRESULT hr = Enter(D3D9M_GetDeviceCaps)) return hr;
        PlatD3D9Settings settings = PlatD3D9CurrentSettings();
        if (adapter >= settings.nAdapters || !caps)
            return PlatD3D9Log("GetDeviceCaps", "no adapter %u", adapter), D3DERR_INVALIDCALL;
        if (type != D3DDEVTYPE_HAL)
            return PlatD3D9Log("GetDeviceCaps", "not supported: device type %u", type), D3DERR_NOTAVAILABLE;
        *caps = settings.caps;
        caps->AdapterOrdinal = adapter;
        return D3D_OK;
    }

    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override {
        (void)resourceType;
        if (HRESULT hr = Enter(D3D9M_CheckDeviceFormat)) return hr;
        if (adapter >= PlatD3D9CurrentSettings().nAdapters)
            return PlatD3D9Log("CheckDeviceFormat", "no adapter %u", adapter), D3DERR_INVALIDCALL;
        // A usage bit outside these three makes the call invalid, while an accepted usage with an
        // unsupported format is only not available.
        if (usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DYNAMIC))
            return PlatD3D9Log("CheckDeviceFormat", "not supported: usage 0x%X", usage), D3DERR_INVALIDCALL;
        if (type != D3DDEVTYPE_HAL || adapterFormat != D3DFMT_X8R8G8B8) return D3DERR_NOTAVAILABLE;
        // D3DUSAGE_DYNAMIC is accepted above but masked out here, so it has no effect on the
        // answer.
        DWORD kind = usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL);
        return PlatD3D9FormatSupported(checkFormat, kind) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override {
        // Cleared before the checks, so a caller that ignores the result finds null after each
        // refusal below.
        if (device) *device = nullptr;
        if (HRESULT hr = Enter(D3D9M_CreateDevice)) return hr;
        PlatD3D9Settings settings = PlatD3D9CurrentSettings();
        if (!device || adapter >= settings.nAdapters)
            return PlatD3D9Log("CreateDevice", "no adapter %u", adapter), D3DERR_INVALIDCALL;
        if (type != D3DDEVTYPE_HAL)
            return PlatD3D9Log("CreateDevice", "not supported: device type %u", type), D3DERR_NOTAVAILABLE;
        DWORD processing =
            behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING);
        // Exactly one kind of vertex processing must be asked for: neither leaves processing at 0,
        // both leave it at 0x60, and the two cases are refused alike.
        if ((behaviorFlags & ~BEHAVIOR_FLAGS) || processing == 0 ||
            processing == (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING))
            return PlatD3D9Log("CreateDevice", "not supported: behaviour flags 0x%X", behaviorFlags),
                   D3DERR_INVALIDCALL;
        // The settings win, then the environment variable, then "gl"; an empty value at either of
        // the first two steps counts as unset.
        std::string backend = settings.backend;
        if (backend.empty()) {
            const char* chosen = std::getenv("KG_D3D9_BACKEND");
            backend = chosen && *chosen ? chosen : "gl";
        }
        const std::string dump = FrameDumpFolder();
        settings.caps.AdapterOrdinal = adapter;
        return PlatD3D9Device::Create(this, settings.caps, behaviorFlags, focusWindow, parameters,
                                      backend.c_str(), dump.c_str(), device);
    }
};

}  // namespace

// Null is the only way to report a failure here, whether the log refuses the call or the version
// differs. On success the new object starts with one reference, which belongs to the caller.
IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    PlatD3D9QueueEnvironmentFailures();
    if (Enter(D3D9M_Direct3DCreate9) != D3D_OK) return nullptr;
    if (sdkVersion != D3D_SDK_VERSION) {
        PlatD3D9Log("Direct3DCreate9", "SDK version %u is not %u", sdkVersion, D3D_SDK_VERSION);
        return nullptr;
    }
    return new PlatD3D9Direct3D;
}

void PlatD3D9LoseDevice(IDirect3DDevice9* device, BOOL resettable) {
    if (device) PlatD3D9DeviceOf(device)->Lose(resettable != 0);
}

void PlatD3D9ShareDevice(IDirect3DDevice9* device, BOOL shared) {
    if (device) PlatD3D9DeviceOf(device)->Share(shared != 0);
}

// The name is looked up first, and D3D9M_COUNT stands for no match; that case logs and returns 0,
// the same number as for a method not yet called. A null device selects the log of the Direct3D
// objects, which has its own lock.
UINT PlatD3D9CountCalls(IDirect3DDevice9* device, const char* method) {
    ePlatD3D9Method m = PlatD3D9FindMethod(method);
    if (m == D3D9M_COUNT) return PlatD3D9Log("PlatD3D9CountCalls", "unknown method \"%s\"", method), 0;
    if (!device) {
        GlobalLog& g = TheGlobalLog();
        std::lock_guard<std::mutex> guard(g.mutex);
        return g.log.Count(m);
    }
    PlatD3D9Core& core = PlatD3D9DeviceOf(device)->Core();
    std::lock_guard<std::mutex> guard(core.mutex);
    return core.log.Count(m);
}

void PlatD3D9ClearCallLog(IDirect3DDevice9* device) {
    if (!device) {
        GlobalLog& g = TheGlobalLog();
        std::lock_guard<std::mutex> guard(g.mutex);
        return g.log.Clear();
    }
    PlatD3D9Core& core = PlatD3D9DeviceOf(device)->Core();
    std::lock_guard<std::mutex> guard(core.mutex);
    core.log.Clear();
}

void PlatD3D9SetCallLog(IDirect3DDevice9* device, BOOL text) {
    if (!device) return;
    PlatD3D9Core& core = PlatD3D9DeviceOf(device)->Core();
    std::lock_guard<std::mutex> guard(core.mutex);
    core.log.SetText(text != 0);
}

std::string PlatD3D9GetCallLog(IDirect3DDevice9* device) {
    if (!device) return "";
    PlatD3D9Core& core = PlatD3D9DeviceOf(device)->Core();
    std::lock_guard<std::mutex> guard(core.mutex);
    return core.log.Text();
}

uint64_t PlatD3D9GetUploadedBytes(IDirect3DDevice9* device) {
    if (!device) return 0;
    PlatD3D9Device* d = PlatD3D9DeviceOf(device);
    std::lock_guard<std::mutex> guard(d->Core().mutex);
    return d->Core().backend->UploadedBytes();
}

PlatD3D9Output PlatD3D9GetOutput(IDirect3DDevice9* device) {
    PlatD3D9Output output;
    if (!device) return output;
    PlatD3D9Device* d = PlatD3D9DeviceOf(device);
    {
        // Only the backend is asked under the lock; the block ends before the folder is resolved,
        // so path work does not hold up a thread that is drawing.
        std::lock_guard<std::mutex> guard(d->Core().mutex);
        output.backend = d->Core().backend->Name();
        output.bWindow = d->Core().backend->ShowsWindow() ? TRUE : FALSE;
    }
    const std::string folder = d->FrameDumpFolder();
    if (!folder.empty()) {
        std::error_code error;
        // Resolves against the folder current now and tidies by text alone: /a/./b/../c becomes
        // /a/c without looking at links. If resolving fails, the folder is reported as the device
        // gave it.
        const std::filesystem::path full = std::filesystem::absolute(folder, error).lexically_normal();
        output.frameDump = error ? folder : full.string();
    }
    return output;
}

BOOL PlatD3D9ReadSurface(IDirect3DSurface9* surface, void* pixels, INT pitch) {
    if (!surface) return FALSE;
    return PlatD3D9SurfaceOf(surface)->ReadPixels(pixels, pitch) ? TRUE : FALSE;
}

// The lock covers reading the length and the pointer, not the caller's later use of the bytes.
// Null or another kind of resource returns null and leaves size untouched.
const void* PlatD3D9GetBufferBytes(IDirect3DResource9* buffer, UINT* size) {
    if (!buffer) return nullptr;
    D3DRESOURCETYPE type = buffer->GetType();
    PlatD3D9Buffer* b = nullptr;
    // static_cast checks nothing at run time, so the type has to be tested before each cast down.
    if (type == D3DRTYPE_VERTEXBUFFER) b = PlatD3D9BufferOf(static_cast<IDirect3DVertexBuffer9*>(buffer));
    if (type == D3DRTYPE_INDEXBUFFER) b = PlatD3D9BufferOf(static_cast<IDirect3DIndexBuffer9*>(buffer));
    if (!b) return nullptr;
    std::lock_guard<std::mutex> guard(b->Core().mutex);
    if (size) *size = b->Length();
    return b->Bytes();
}

BOOL PlatD3D9Disassemble(const DWORD* tokens, std::string* text) {
    PlatD3D9Program program;
    std::string reason;
    if (!text) return FALSE;
    // The program is parsed into a local and text is written only on success, so a failure leaves
    // the caller's string as it was.
    if (!PlatD3D9ParseShader(tokens, PLAT_D3D9_MAX_SHADER_TOKENS, D3D9SHADER_ANY, &program, &reason)) {
        PlatD3D9Log("PlatD3D9Disassemble", "%s", reason.c_str());
        return FALSE;
    }
    *text = PlatD3D9DisassembleProgram(program);
    return TRUE;
}
