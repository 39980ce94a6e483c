#pragma once
// The settings of a curve: the material, how finely the spline is drawn, the ribbon's width and
// texturing, the two tangents, the per-frame noise, the slow wobble and the taper.
//
// Type "eGeomCurveTemplate", "Geom Curve Template", id 467, made with 4-byte alignment. Its record
// is a version-3 block (1 to 3 read) around eDynamicGeomTemplate's, with the settings in the order
// of the members below; version 1 has no texture length (subdivisions with texture by length, else
// 1), versions 1 and 2 no taper. Subdivisions are held to 1..MAX_SUBDIVISIONS as they are read.

#include <cstdint>

#include "ccore/chandle.h"
#include "ccore/ctime.h"
#include "eengine/eworld/egeomtemplate.h"

class eMaterial;

class eGeomCurveTemplate : public eDynamicGeomTemplate {
public:
    static constexpr uint32_t VERSION = 3;
    static constexpr uint32_t OLDEST = 1;
    // The drawn samples, 5 x subdivisions + 1, fit the curve's 2,048-point buffer.
    static constexpr uint32_t MAX_SUBDIVISIONS = 409;

    static cType* Type();

    explicit eGeomCurveTemplate(cBase* owner = nullptr) : eDynamicGeomTemplate(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The base part and every setting.
    void CopyFrom(const cBase* source) override;
    // cObject's visit, then the material.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    cType* GetInstanceType() const override;

    // The material when it resolves; null otherwise.
    eMaterial* GetMaterial() const { return m_hMaterial.Get(); }
    // Subdivisions within their bounds (0 counts as 1).
    int32_t GetSubdivisions() const;

    cHandleT<eMaterial> m_hMaterial;
    uint32_t m_nSubdivisions = 10;  // samples per spline segment
    float m_fWidth = 0.25f;
    bool m_bTextureByLength = true;  // u runs to length / texture length; else to texture length
    float m_fStartTangent = 1.0f;
    float m_fEndTangent = 1.0f;
    float m_fNoise = 0.0f;
    float m_fJiggleAmplitude = 0.0f;
    cTime m_jiggleInterval;  // 0: no wobble
    float m_fTextureLength = 1.0f;
    bool m_bTaper = false;
    float m_fTaperPercent = 0.0f;  // the tapered end's half-width, in percent
    int32_t m_nTaperEnd = 1;       // 0: the start is tapered; any other value: the end

private:
    struct Record;
    // Version 1: the texture length from the subdivisions.
    void TextureLengthFromSubdivisions();
    // Reports and clamps what a file can make dangerous.
    void ClampSettings();
};
