#pragma once
// A virtual texture filled with a copy of what the back buffer holds under the camera's viewport,
// its alpha then forced to 1 unless asked to keep it. Type "eFrameBufferTexture", "FrameBuffer
// Texture", id 313. Its record is a version-2 block (only 2 read): the eVirtualTexture part, then
// the opaque-alpha flag (a byte).

#include "eengine/erender/evirtualtexture.h"

class ePixelShader;
class eVertexShader;

class eFrameBufferTexture : public eVirtualTexture {
public:
    static constexpr uint32_t VERSION = 2;

    static cType* Type();

    explicit eFrameBufferTexture(cBase* owner = nullptr) : eVirtualTexture(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Then the size from the render target.
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // The built-in programs of the opaque-alpha pass (vertex format 0): the position through c0 to
    // c3 with colour and texture coordinate passed on, and the constant (1, 1, 1, 1).
    static eVertexShader* GetVertexShader();
    static ePixelShader* GetPixelShader();

    bool m_bOpaqueAlpha = true;

protected:
    bool Fill(eRenderTarget& target, eCamera* camera, eWorld* world) override;

private:
    struct Record;
    void CopyBackBuffer(eRenderTarget& target, const eCamera* camera);
    void ForceOpaqueAlpha(eRenderTarget& target, eCamera* camera);
};

// The start-up routine that puts the opaque-alpha programs into their registries.
void eFrameBufferTextureShaderRegister();
