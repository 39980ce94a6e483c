#pragma once
// The base of the materials of drawable geometry (models, heightmaps, particles, trails, sprites,
// weather and helpers): draw flags, bin bits, sidedness, layer, override materials and extra
// passes. Type "eGeomMtl", "Geom Material", id 18, abstract. Its record is a version-7 block
// (6 and 7 read): the eMaterial part, then layer, flags and bin bits (a byte each), double-sided
// (a byte, version 7; 0 for version 6), the override list and the extra-pass list.
//
// "eGeomMtlSet", "Geom Material Set", id 36, made only as a subclass: the eMaterialSet record
// inside a version-1 block.

#include <cstdint>

#include "eengine/erender/ematerial.h"

class eGeomMtl : public eMaterial {
public:
    static constexpr uint32_t VERSION = 7;
    static constexpr uint32_t OLDEST = 6;
    static constexpr int MAX_LAYERS = 7;
    static constexpr int MAX_MULTIPASS = 2;

    // m_nFlags.
    static constexpr uint8_t GMF_ALPHATEST = 0x01;       // not opaque for sorting
    static constexpr uint8_t GMF_MULTIPASSALPHA = 0x02;  // extra passes take the base pass's alpha
    static constexpr uint8_t GMF_NODEPTHWRITE = 0x08;
    static constexpr uint8_t GMF_NODEPTHTEST = 0x10;
    static constexpr uint8_t GMF_DESTALPHA = 0x20;    // writes destination alpha
    static constexpr uint8_t GMF_NOCROSSFADE = 0x40;  // drawn whole through a material-set change
    static constexpr uint8_t GMF_NEVERDRAWN = 0x80;

    static cType* Type();

    explicit eGeomMtl(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The eMaterial copy, the four bytes and both lists.
    void CopyFrom(const cBase* source) override;
    // Itself, its textures, then the override and extra-pass materials.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    // The override in the slot when it is a material of the type (or derived); null for a slot
    // outside the list (-1 among them), an empty slot or another class.
    eGeomMtl* GetOverride(int index, const cType* type) const;

    uint8_t m_nFlags = 0;
    uint8_t m_nBinBits = 0x01;
    uint8_t m_nDoubleSided = 0;  // 1: no back-face culling
    int8_t m_nLayer = 2;         // 0 .. MAX_LAYERS - 1
    cArray<cHandleT<eMaterial>> m_hOverrides;
    cArray<cHandleT<eMaterial>> m_hMultipass;

protected:
    // The block's depth pair from the flags (test unless GMF_NODEPTHTEST, writes unless
    // GMF_NODEPTHWRITE, less-or-equal), its alpha test from GMF_ALPHATEST, its blend from the mode.
    void FillStateBlock(eStateBlock& block) const;
    // No culling for a double-sided material, else back faces culled.
    void SetSidedCullMode() const;

private:
    struct Record;
    void SingleSided();
};

class eGeomMtlSet : public eMaterialSet {
public:
    using TypeWithoutCreator = eGeomMtlSet;
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit eGeomMtlSet(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

private:
    struct Record;
};
