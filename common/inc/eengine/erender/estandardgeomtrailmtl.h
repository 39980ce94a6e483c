#pragma once
// The trail material: texture x vertex colour x the colour, blended, its texture coordinates
// optionally animated by an owned generator. Type "eStandardGeomTrailMtl", "Standard Geom Trail
// Material", id 55. Its record is a version-2 block (only 2 read): the eGeomTrailMtl part, the
// texture (first handle), the coordinate mode (32-bit), the owned generator (type id, -1 for none,
// then its record), then an empty platform block of version 1 (1 and later read).

#include <cstdint>

#include "eengine/erender/egeomtrailmtl.h"

class eTexCoordGen;

class eStandardGeomTrailMtl : public eGeomTrailMtl {
public:
    static constexpr uint32_t VERSION = 2;
    static constexpr int32_t TEXCOORD_GENERATED = 1;

    static cType* Type();

    // Mode 0, no generator, prepared.
    explicit eStandardGeomTrailMtl(cBase* owner = nullptr);
    // Deletes the generator.
    ~eStandardGeomTrailMtl() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Prepared again after a successful read.
    bool Read(cFile& file, cMemPool* pool) override;
    // The eGeomTrailMtl part, the mode and a clone of the other's generator in this material's pool.
    void CopyFrom(const cBase* source) override;
    // The eGeomMtl visit, then the generator.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    // The state block, the cull mode of the sidedness, the programs, the texture and its
    // coordinates.
    void Begin(eCamera* camera, eWorld* world) override;
    // The state block restored.
    void End() override;
    // As the particle material's.
    void SetupDraw(eCamera* camera, const mMatrix4& localToWorld, float scale, float alpha) override;

    // The generator made for mode 1 and deleted otherwise; the state block from the flags (depth
    // comparison less or equal) with c23 = m_color; the programs. Asserts "pVideoPool != NULL"
    // without a video pool.
    void BuildPlatformData();

    int32_t m_nTexCoordMode = 0;
    eTexCoordGen* m_pTexCoordGen = nullptr;  // owned
};
