#pragma once
// How every device method begins: the device's lock, the call counted, an injected failure
// returned; and how it writes its text line or refuses with a logged reason.

#include "d3d9calllog.h"

#define D3D9_ENTER(method)                             \
    std::lock_guard<std::mutex> guard_(m_core->mutex); \
    if (HRESULT hr_ = m_core->log.Enter(D3D9M_##method)) return hr_
#define D3D9_LINE(...) \
    if (m_core->log.TextOn()) m_core->log.Line(__VA_ARGS__)
#define D3D9_REFUSE(method, ...) return PlatD3D9Log(#method, __VA_ARGS__), D3DERR_INVALIDCALL
