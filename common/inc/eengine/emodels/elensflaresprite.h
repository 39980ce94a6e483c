#pragma once
// One image of a lens flare: a sprite placed along the flare's axis (0 at the screen centre, 1 at
// the source, negative beyond the centre), scaled, and turned with its horizontal place when
// FLAG_ROTATE is set. Type "eLensFlareSprite", "Lens Flare Sprite", id 410; it lives inside its
// flare's record. Its record is a version-2 block (only 2 read): the cBase part, the flags (signed
// 32-bit), the sprite's reference, then offset, scale, alpha and rotation (floats). Its name reads
// "<sprite>: O=<offset> S=<scale> A=<alpha>".

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/chandle.h"

class eSprite;

class eLensFlareSprite : public cBase {
public:
    static constexpr uint32_t VERSION = 2;
    // m_nFlags: the image turns with its horizontal position.
    static constexpr int32_t FLAG_ROTATE = 0x1;

    static cType* Type();

    explicit eLensFlareSprite(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The six fields.
    void CopyFrom(const cBase* source) override;
    // cBase's visit, then the sprite.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
#if !defined(KG_FINAL)
    // "%s: O=%5.2f S=%5.2f A=%5.3f" with the sprite's name (empty without one), offset, scale and
    // alpha.
    void GetName(char* out, int size) const override;
#endif

    // The sprite when it resolves; null otherwise.
    eSprite* GetSprite() const;

    int32_t m_nFlags = 0;
    cHandleT<eSprite> m_hSprite;
    float m_fOffset = 0.0f;
    float m_fScale = 1.0f;
    float m_fAlpha = 1.0f;       // shown in the name; the drawing does not use it
    float m_fRotation = 180.0f;  // degrees at the screen's half-width with FLAG_ROTATE

private:
    struct Record;
};
