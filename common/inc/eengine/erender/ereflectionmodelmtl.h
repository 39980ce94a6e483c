#pragma once
// A model material that maps a view-dependent texture (a reflection texture, say) through the
// drawing camera's projection, combined with a second, animated layer. Type "eReflectionModelMtl",
// "Reflection Model Material", id 287. Its record is a version-2 block (only 2 read): the eModelMtl
// part, both texture handles, the generator's record in place, the coordinate and combine modes
// (32-bit each), the layer colour, then an empty platform block of version 1.

#include <cstdint>

#include "eengine/erender/eviewtexturemodelmtl.h"

class eReflectionModelMtl : public eViewTextureModelMtl {
public:
    static constexpr uint32_t VERSION = 2;
    static constexpr uint32_t PLATFORM_VERSION = 1;

    static cType* Type();

    // The defaults, prepared.
    explicit eReflectionModelMtl(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // The preparation follows a successful read.
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // See eViewTextureModelMtl::PrepareLayers.
    void PrepareForPlatform();
};
