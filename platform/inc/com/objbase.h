#pragma once
// COM: interface ids, IUnknown, the apartment of a thread and object creation by class id. Classes
// are provided by the stand-in's other interfaces (the movie player), which register them here.

#include "win32/winerror.h"
#include "win32/wintypes.h"

struct IID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using REFIID = const IID&;
using CLSID = IID;
using REFCLSID = const IID&;

constexpr bool operator==(const IID& a, const IID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}

inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IUnknown {
    // The interface riid of the object with a reference added; a null out pointer gives E_POINTER
    // and an interface the object lacks E_NOINTERFACE (out null). Objects that only count
    // references answer IID_IUnknown alone.
    virtual HRESULT QueryInterface(REFIID riid, void** object) {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (!(riid == IID_IUnknown)) return E_NOINTERFACE;
        *object = this;
        AddRef();
        return S_OK;
    }
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

#define COINIT_APARTMENTTHREADED 0x2u
#define CLSCTX_INPROC_SERVER 0x1u
#define CLSCTX_ALL 0x17u

#define CO_E_NOTINITIALIZED static_cast<HRESULT>(0x800401F0u)
#define RPC_E_CHANGED_MODE static_cast<HRESULT>(0x80010106u)
#define REGDB_E_CLASSNOTREG static_cast<HRESULT>(0x80040154u)
#define CLASS_E_NOAGGREGATION static_cast<HRESULT>(0x80040110u)

// Enters the calling thread into a single-threaded apartment (COINIT_APARTMENTTHREADED only): S_OK
// the first time, S_FALSE when it already is; every success needs a CoUninitialize.
HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
// Leaves the apartment once; the last call ends it.
void CoUninitialize();
// A new object of the class, asked for riid, on a thread inside an apartment: CO_E_NOTINITIALIZED
// outside one, REGDB_E_CLASSNOTREG for a class nobody registered, CLASS_E_NOAGGREGATION with an
// outer object, or what the object's QueryInterface answers.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, LPVOID* object);
