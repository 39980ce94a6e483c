#pragma once
// What the sprite and font fuzz targets share: a sprite material that sets nothing up, and the
// video layer on the null device, started once with its lock held, for the dynamic stream.

#include "ccore/ccore.h"
#include "d3d9/d3d9plat.h"
#include "eengine/erender/espritemtl.h"
#include "eengine/erender/evideo_pc.h"
#include "win32/windows.h"

class cFuzzSpriteMtl : public eSpriteMtl {
public:
    void Begin(eCamera*, eWorld*) override {}
    void End() override {}
    void BeginSprite(eCamera*, const mMatrix4&, const mColor&, float) override {}
    void CopyFrom(const cBase* source) override { eSpriteMtl::CopyFrom(source); }
};

inline bool FuzzStartNullVideo() {
    PlatD3D9SetBackend("null");
    cCore::SetCommandLine("/width 64 /height 48");
    if (!eVideoPlatform::Init(nullptr, DefWindowProcA)) return false;
    eVideoPlatform::Lock(true);
    return true;
}
