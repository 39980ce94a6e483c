#pragma once
// One sub-geometry slot of an entity template: a piece instanced from its geometry template onto a
// node of the entity's model, started by the entity's age. The generic class names no controller;
// its members name theirs.
//
// Type "gcEntityGeomConfig", "Generic SubGeom", id 160, parent cBase, made by id. Its record is a
// version-2 block (2 only): the template's reference, the node name, the start delay (u32 ticks),
// the offset and the rotation (3 floats each) and the controllable byte.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/chandle.h"
#include "ccore/cname.h"
#include "ccore/ctime.h"

class eGeomTemplate;

class gcEntityGeomConfig : public cBase {
public:
    static constexpr uint32_t VERSION = 2;

    static cType* Type();

    explicit gcEntityGeomConfig(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
    // The template's name ("<none>", "( Unnamed )"); "%s [Controllable]" around it when
    // controllable.
    void GetName(char* out, int size) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Itself, then the template.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // Every field.
    void CopyFrom(const cBase* source) override;

    // The type record of the controller class that the piece gets; null for none.
    virtual const cType* GetControllerType() const;

    cHandleT<eGeomTemplate> m_hTemplate;
    cName m_NodeName;
    cTime m_tStartDelay;
    float m_aOffset[3] = {0.0f, 0.0f, 0.0f};
    // Heading, pitch and roll relative to the node, in degrees.
    float m_aRotation[3] = {0.0f, 0.0f, 0.0f};
    // The piece gets a controller on each entity.
    bool m_bControllable = false;
};
