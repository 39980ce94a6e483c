#pragma once
// A texture that the program draws into while a frame is drawn. Type "eRenderTarget", "Render
// Target", id 13, made by id. Its surfaces live in the device's default pool: every device reset
// releases them (ReleaseAll) and makes them again at their old size (RestoreAll).
//
// Its record is a version-3 block (1 to 3 read): the eTexture part, depth buffer, the stenciling
// target's use (from 2) and alpha writes (from 3), a byte each, then a platform block of version 1
// with nothing in it. A target that uses the stenciling target takes it, and the screen's size,
// afresh at every Select and Bind.
//
// The content stamp: which owner filled the target under which value of the program-wide frame
// counter, which advances at the end of every presented frame and after the camera effects.

#include <cstdint>

#include "ccore/chandle.h"
#include "eengine/erender/etexture.h"

struct eRenderTargetData;
struct eViewport;
struct IDirect3DTexture9;

class eRenderTarget : public eTexture {
public:
    static constexpr uint32_t VERSION = 3;
    static constexpr uint32_t PLATFORM_VERSION = 1;

    static cType* Type();

    explicit eRenderTarget(cBase* owner = nullptr);
    // Releases the surfaces (not the stenciling target) and returns the record to its pool.
    ~eRenderTarget() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Then CreateSurfaces.
    bool Read(cFile& file, cMemPool* pool) override;
    // The eTexture part, the three stored flags, the stamp and the owner; the record and the
    // selection stay this target's own.
    void CopyFrom(const cBase* source) override;
    // Also visits the owner's object.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    // The target's texture on the stage with its sampler states; no texture without surfaces.
    // Binding the selected target warns "Attempting to use currently selected render target.".
    void Bind(int stage, eCamera* camera, eWorld* world) override;
    void GetTexCoordRect(float rect[4]) const override { eTexture::GetTexCoordRect(rect); }

    // Makes the target the device's render target for the owner, stamping it, saving what it
    // replaces and clearing colour and/or depth when asked, then setting the viewport when one is
    // given. Nothing without surfaces; "!m_bSelected" when selected already.
    void Select(cHandle owner, bool clearColor, bool clearDepth, uint32_t color, const eViewport* viewport);
    // Puts back the render target, depth surface and viewport Select saved; "m_bSelected" when
    // not selected.
    void Deselect();
    // True when another owner filled the target, or it was filled in an earlier frame.
    bool NeedsUpdate(cHandle owner) const { return owner != m_hOwner || m_nUpdateFrame != s_nFrame; }
    void MarkUpdated(cHandle owner) {
        m_hOwner = owner;
        m_nUpdateFrame = s_nFrame;
    }
    bool IsSelected() const { return m_bSelected; }
    cHandle GetOwner() const { return m_hOwner; }
    uint32_t GetUpdateFrame() const { return m_nUpdateFrame; }

    // The record (in the video child pool) and its texture at the size the fields give, with the
    // depth surface when asked; nothing without a device. A size beyond the device's largest
    // texture is reported and gets no texture.
    void CreateSurfaces();
    // Before a device reset: every target's own surfaces go.
    static void ReleaseAll();
    // After it: every target makes its surfaces again.
    static void RestoreAll();

    // The frame counter: advanced by one, the new value returned.
    static uint32_t AdvanceFrame() { return ++s_nFrame; }
    static uint32_t GetFrame() { return s_nFrame; }
    // The target selected now; null while drawing to the screen.
    static eRenderTarget* GetSelected() { return s_pSelected; }
    // The render target the handle names; null for none or another class.
    static eRenderTarget* FromHandle(cHandle handle);

    eRenderTargetData* GetData() const { return m_pData; }
    // The texture drawn into now: the target's own, or the stenciling target for its users.
    IDirect3DTexture9* GetD3DTexture() const;

    // The stored fields, public for the writers that build records.
    bool m_bDepthBuffer = false;
    bool m_bUseStencilTarget = false;
    bool m_bWriteAlpha = false;  // drawing a camera into it writes alpha

private:
    struct Record;
    void ReadPlatformBlock(cReadBlock& block);
    bool AllocData();
    void ReleaseSurfaces();
    void FreeData();
    // The screen's size into the fields, for the stenciling target's users.
    void TakeScreenSize();

    bool m_bSelected = false;
    eRenderTargetData* m_pData = nullptr;
    uint32_t m_nUpdateFrame = 0;
    cHandle m_hOwner;
    eRenderTarget* m_pPrevSelected = nullptr;  // the target selected before this one

    static inline uint32_t s_nFrame = 0;
    static inline eRenderTarget* s_pSelected = nullptr;
};

// The start-up routine that registers the render targets' end of frame, which advances the frame
// counter.
void eRenderTargetVideoRegister();
