#pragma once
// The COM stand-in's side for the interfaces built on it: class registration, the count of live
// objects, and the failure hook that tests name steps with.

#include "com/objbase.h"

// Makes a new object of a class with one reference; null when it cannot.
using PlatComFactory = IUnknown* (*)();
// Registers the class under its name (the name failures are injected by); false when the id is
// taken or the table is full.
bool PlatComRegisterClass(REFCLSID clsid, const char* name, PlatComFactory factory);

// Objects of the stand-in alive now: each counts itself in and out with PlatComObjectCounter.
UINT PlatComLiveObjectCount();
class PlatComObjectCounter {
public:
    PlatComObjectCounter();
    ~PlatComObjectCounter();
    PlatComObjectCounter(const PlatComObjectCounter&) = delete;
    PlatComObjectCounter& operator=(const PlatComObjectCounter&) = delete;
};

// Test hook: the next creation or query of that name fails once (a class name given at
// registration, an interface name such as "IMediaControl", or a method name such as "RenderFile").
void PlatFailNextComCall(const char* name);
void PlatComClearFailures();
// True, once, when a failure of the name is pending: the implementations ask it.
bool PlatComTakeFailure(const char* name);
