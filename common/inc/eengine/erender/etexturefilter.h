#pragma once
// A filter that draws an image into a render target at run time, chained by a filtered texture.
// Type "eTextureFilter", "Texture Filter", id 315; abstract. Its record is a version-1 block (only 1
// read): the cBase part, then the input's and the output's handles.

#include "ccore/cbase.h"
#include "ccore/chandle.h"
#include "eengine/erender/etexture.h"

class eCamera;
class eRenderTarget;
class eWorld;

class eTextureFilter : public cBase {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit eTextureFilter(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Both handles; each class adds its fields.
    void CopyFrom(const cBase* source) override = 0;
    // Also visits the input's and the output's objects.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    // Draws the filter's image into the output: the given handle when it names an object, else
    // m_hOutput. The camera's transforms and fog come back afterwards; the world goes to the binds.
    virtual void Apply(cHandle output, eCamera* camera, eWorld* world) = 0;

    // The render target to draw into, as Apply chooses it; null when neither handle names an object,
    // or (reported "hOutput->IsA( eRenderTarget::Type( ) )") when the object is no render target.
    eRenderTarget* ResolveOutput(cHandle output) const;

    cHandleT<eTexture> m_hInput;
    cHandleT<eTexture> m_hOutput;

private:
    struct Record;
};
