#pragma once
// A virtual texture filled by a chain of texture filters: every filter but the last draws into its
// own output, the last into this texture's render target. Type "eFilteredTexture", "Filtered
// Texture", id 316. Its record is a version-1 block (only 1 read): the eVirtualTexture part, then the
// filters as owned objects; a stored object that is no texture filter is dropped. Lives in a pool.

#include "ccore/cbasearray.h"
#include "eengine/erender/etexturefilter.h"
#include "eengine/erender/evirtualtexture.h"

class eFilteredTexture : public eVirtualTexture {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit eFilteredTexture(cBase* owner = nullptr) : eVirtualTexture(owner), m_filters(this) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Then the size from the render target.
    bool Read(cFile& file, cMemPool* pool) override;
    // The virtual part and clones of the source's filters in place of this texture's own.
    void CopyFrom(const cBase* source) override;
    // Also visits every filter.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The render target's rectangle; the whole (0, 0, 1, 1) without one.
    void GetTexCoordRect(float rect[4]) const override;

    cBaseArray<eTextureFilter> m_filters;

protected:
    bool Fill(eRenderTarget& target, eCamera* camera, eWorld* world) override;

private:
    struct Record;
};
