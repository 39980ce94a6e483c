#pragma once
// What a device shares with its resources (its lock, call log and backend), and the base of every
// resource: its pool, usage and place in the device's accounting.

#include <memory>
#include <mutex>

#include "d3d9/d3d9.h"
#include "d3d9backend.h"
#include "d3d9calllog.h"
#include "d3d9object.h"

class PlatD3D9Device;

// Lives while the device or any of its resources does.
struct PlatD3D9Core {
    // Taken by every device method and every resource lock: loaders fill buffers while the main
    // thread draws.
    std::mutex mutex;
    PlatD3D9CallLog log;
    std::unique_ptr<PlatD3D9Backend> backend;
    // Live resources of the default pool, the implicit surfaces aside: Reset refuses while any live.
    int nDefaultPool = 0;
    // Null once the device's last reference is gone.
    PlatD3D9Device* pDevice = nullptr;
};
using PlatD3D9CoreRef = std::shared_ptr<PlatD3D9Core>;

class PlatD3D9Resource : public PlatD3D9Object {
public:
    PlatD3D9Resource(PlatD3D9CoreRef core, std::string creator, D3DRESOURCETYPE type, D3DPOOL pool,
                     DWORD usage, bool listed = true, bool counted = true);
    ~PlatD3D9Resource() override;

    PlatD3D9Core& Core() const { return *m_core; }
    D3DRESOURCETYPE ResourceType() const { return m_eType; }
    D3DPOOL Pool() const { return m_ePool; }
    DWORD Usage() const { return m_nUsage; }
    // The device with a reference, or INVALIDCALL once it is gone.
    HRESULT DeviceOf(IDirect3DDevice9** device);

    // The backend's own data for this resource.
    void* m_pMirror = nullptr;

protected:
    PlatD3D9CoreRef m_core;

private:
    D3DRESOURCETYPE m_eType;
    D3DPOOL m_ePool;
    DWORD m_nUsage;
    bool m_bCounted;
};
