#pragma once
// What a piece of collision geometry is made of: the collision categories it belongs to, a flags
// word, four stored parameters, a debug colour and a reference to its physical property in a
// surface property table. Collision queries read the mask and the flags; the physics step pairs
// two surfaces' properties. The game derives the surface class it creates.
//
// Type "eSurface", "Surface", id 57, parent cObject, folder "Surfaces", extension "srf", flags 5,
// abstract. Its record is a version-14 block (6 to 14 read): the cObject part, the collision mask,
// the flags (u32), in version 6 four floats nothing keeps, the colour, in versions 10 and 11 three
// floats nothing keeps, from version 12 the property reference, from version 11 the four
// parameters, in version 13 a bool that sets SF_LOCALCONVEYOR.

#include <cstdint>

#include "ccore/cgroupt.h"
#include "ccore/cobject.h"
#include "eengine/ephysics/ecollisionmask.h"
#include "eengine/ephysics/esurfacepropertyref.h"
#include "mmath/mcolor.h"

class eSurfacePropertyTable;

class eSurface : public cObject {
public:
    static constexpr uint32_t VERSION = 14;
    static constexpr const char* TYPE_DIRECTORY = "Surfaces";
    static constexpr const char* TYPE_EXTENSION = "srf";
    static constexpr uint32_t TYPE_FLAGS = 5;

    // Contacts never block; filed as touches, and left out of queries that ask for it.
    static constexpr uint32_t SF_TRIGGER = 0x1;
    // Special ground: its contacts keep their pitch.
    static constexpr uint32_t SF_NOPITCH = 0x2;
    // Pushes a character touching it along the conveyor heading at the conveyor speed.
    static constexpr uint32_t SF_CONVEYOR = 0x8;
    // Left out of the ground normal a character aligns its gravity with.
    static constexpr uint32_t SF_NOGROUNDNORMAL = 0x10;
    // The conveyor heading is in the touched geom's frame.
    static constexpr uint32_t SF_LOCALCONVEYOR = 0x20;

    static cType* Type();

    // Category 0, no flags, no property, parameters 1, 5, 0, 0, colour 0xFFA0A0A0.
    explicit eSurface(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The cObject part, then the property table when it resolves.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The derived class copies through this one: the cObject part and every surface field.
    void CopyFrom(const cBase* source) override = 0;

    const eCollisionMask& GetCollisionMask() const { return m_collisionMask; }
    void SetCollisionMask(eCollisionMask mask) { m_collisionMask = mask; }
    // The surface's flags word (SF_*), not the object flags of cObject.
    uint32_t GetFlags() const { return m_nFlags; }
    void SetFlags(uint32_t flags) { m_nFlags = flags; }
    bool IsTrigger() const { return (m_nFlags & SF_TRIGGER) != 0; }

    const eSurfacePropertyRef& GetProperty() const { return m_property; }
    void SetProperty(const eSurfacePropertyRef& property) { m_property = property; }
    // The table the property reference names, null when it is gone.
    eSurfacePropertyTable* GetPropertyTable() const;
    // The property's slot in its table; -1 when the table is gone or no longer holds that id.
    int GetPropertyIndex() const;

    float GetGravityMultiplier() const { return m_fParam1; }
    float GetMinFallSpeedFactor() const { return m_fParam2; }
    // Degrees.
    float GetConveyorHeading() const { return m_fParam3; }
    float GetConveyorSpeed() const { return m_fParam4; }
    void SetParams(float param1, float param2, float param3, float param4);

    mColor GetColor() const { return m_color; }
    void SetColor(mColor color) { m_color = color; }

protected:
    eCollisionMask m_collisionMask{1};
    uint32_t m_nFlags = 0;
    eSurfacePropertyRef m_property;
    float m_fParam1 = 1.0f;
    float m_fParam2 = 5.0f;
    float m_fParam3 = 0.0f;
    float m_fParam4 = 0.0f;
    mColor m_color{0xFFA0A0A0u};

private:
    struct Record;
    // Version 13's bool: when true, SF_LOCALCONVEYOR.
    void ReadLocalConveyor(cReadBlock& block);
};

// The group of surfaces: id 58, "SurfaceGroup".
cGROUP_CLASS(eSurfaceGroup, eSurface, 58);
