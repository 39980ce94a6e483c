#pragma once
// A virtual texture that is never filled: it binds the video layer's stenciling render target. Type
// "eShadowVolumeTexture", "ShadowVolume Texture", id 532. Its record is a version-1 block (only 1
// read) holding the eVirtualTexture part.

#include "eengine/erender/evirtualtexture.h"

class eShadowVolumeTexture : public eVirtualTexture {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit eShadowVolumeTexture(cBase* owner = nullptr) : eVirtualTexture(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // The stenciling target on the stage, without the render target's checks or filling.
    void Bind(int stage, eCamera* camera, eWorld* world) override;

protected:
    bool Fill(eRenderTarget&, eCamera*, eWorld*) override { return true; }

private:
    struct Record;
};
