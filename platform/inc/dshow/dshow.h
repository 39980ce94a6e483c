#pragma once
// DirectShow: the filter graph that plays a file, its control, events and sound level, filters
// and the reference clock of the renderer. The classes are CLSID_FilterGraph and, in vmr9.h,
// CLSID_VideoMixingRenderer9; both are created through CoCreateInstance.

#include "com/objbase.h"

using REFERENCE_TIME = LONGLONG;  // 100-ns units
using DWORD_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using LPCWSTR = const WCHAR*;

extern const CLSID CLSID_FilterGraph;
extern const IID IID_IGraphBuilder;
extern const IID IID_IMediaControl;
extern const IID IID_IMediaEventEx;
extern const IID IID_IBasicAudio;
extern const IID IID_IBaseFilter;
extern const IID IID_IReferenceClock;

enum OAFilterState : LONG { State_Stopped = 0, State_Paused = 1, State_Running = 2 };

#define EC_COMPLETE 0x01
#define E_ABORT static_cast<HRESULT>(0x80004004u)
#define VFW_E_NOT_FOUND static_cast<HRESULT>(0x80040216u)
#define VFW_E_UNKNOWN_FILE_TYPE static_cast<HRESULT>(0x80040240u)
#define VFW_E_CANNOT_RENDER static_cast<HRESULT>(0x80040218u)
#define VFW_E_NO_CLOCK static_cast<HRESULT>(0x80040213u)
#define VFW_E_WRONG_STATE static_cast<HRESULT>(0x80040227u)

struct IReferenceClock : IUnknown {
    // The clock's time now, in 100-ns units; never goes backwards.
    virtual HRESULT GetTime(REFERENCE_TIME* time) = 0;

protected:
    ~IReferenceClock() = default;
};

struct IBaseFilter : IUnknown {
    // The clock the filter runs on, with a reference; VFW_E_NO_CLOCK (out null) while it has none.
    virtual HRESULT GetSyncSource(IReferenceClock** clock) = 0;

protected:
    ~IBaseFilter() = default;
};

struct IGraphBuilder : IUnknown {
    // Adds the filter under the name (a reference is kept until the graph goes).
    virtual HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) = 0;
    // Builds the graph that plays the file, whatever its extension, into the video renderer added
    // before: VFW_E_NOT_FOUND for a missing file, VFW_E_UNKNOWN_FILE_TYPE for one that is not a
    // movie, VFW_E_CANNOT_RENDER without a video stream or a renderer. The play list must be null.
    virtual HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) = 0;

protected:
    ~IGraphBuilder() = default;
};

struct IMediaControl : IUnknown {
    // Starts playing (the renderer's thread) or carries on; VFW_E_WRONG_STATE before RenderFile.
    virtual HRESULT Run() = 0;
    // Stops playing and waits for the renderer's thread.
    virtual HRESULT Stop() = 0;
    virtual HRESULT GetState(LONG timeoutMs, OAFilterState* state) = 0;

protected:
    ~IMediaControl() = default;
};

struct IMediaEventEx : IUnknown {
    // S_OK with EC_COMPLETE once the movie has played to its end; E_ABORT while it has not. Only a
    // timeout of 0 (no waiting) is supported.
    virtual HRESULT WaitForCompletion(LONG timeoutMs, LONG* eventCode) = 0;

protected:
    ~IMediaEventEx() = default;
};

struct IBasicAudio : IUnknown {
    // Hundredths of a decibel, -10000 (silent) to 0 (full).
    virtual HRESULT put_Volume(LONG volume) = 0;
    virtual HRESULT get_Volume(LONG* volume) = 0;

protected:
    ~IBasicAudio() = default;
};
