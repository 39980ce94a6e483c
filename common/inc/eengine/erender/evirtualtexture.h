#pragma once
// A texture the program draws at run time into a render target, filled lazily when a material binds
// it: the target is filled again only for another owner or in a new frame. Type "eVirtualTexture",
// "Virtual Texture", id 309; abstract. Its record is a version-1 block (only 1 read): the eTexture
// part, then the render target's handle.

#include "ccore/chandle.h"
#include "eengine/erender/etexture.h"

class eRenderTarget;

class eVirtualTexture : public eTexture {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    // Marks the texture virtual, so that materials fill it before they begin.
    explicit eVirtualTexture(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The eTexture part and the target's handle; each class adds its fields.
    void CopyFrom(const cBase* source) override = 0;
    // Also visits the render target.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    // Fills the render target when it is stale for this texture, then binds it on the stage.
    // Nothing is bound without a target, for a handle naming another class ("hRenderTarget->IsA(
    // eRenderTarget::Type( ) )") or while the target is being drawn into.
    void Bind(int stage, eCamera* camera, eWorld* world) override;

    // The target the handle names, when it is a render target; null otherwise (with the report).
    eRenderTarget* GetRenderTarget() const;

    cHandleT<eTexture> m_hRenderTarget;

protected:
    // Draws the target's content for this texture; false binds nothing.
    virtual bool Fill(eRenderTarget& target, eCamera* camera, eWorld* world) = 0;
    // The render target's size into this texture's fields, when it resolves.
    void TakeTargetSize();

private:
    struct Record;
};
