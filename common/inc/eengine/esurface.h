#pragma once
// What a piece of collision geometry is made of. Collision queries read only its flags word here.
// TODO(surfaces): the collision mask, the property reference, the parameters and the record come
// with the surfaces and their property tables.

#include <cstdint>

#include "ccore/cobject.h"

class eSurface : public cObject {
public:
    // Contacts never block; filed as touches and skipped by casts unless asked.
    static constexpr uint32_t SF_TRIGGER = 0x1;
    // Special ground: its contacts keep their pitch.
    static constexpr uint32_t SF_NOPITCH = 0x2;

    explicit eSurface(cBase* owner = nullptr) : cObject(owner) {}

    uint32_t GetFlags() const { return m_nFlags; }
    void SetFlags(uint32_t flags) { m_nFlags = flags; }
    bool IsTrigger() const { return (m_nFlags & SF_TRIGGER) != 0; }

    // TODO(surfaces): the category mask and name come from the surface's record.
    // The collision categories the surface belongs to.
    uint32_t GetCategoryMask() const { return m_nCategoryMask; }
    void SetCategoryMask(uint32_t mask) { m_nCategoryMask = mask; }
    // The surface's name for messages; "<none>" when it has none.
    const char* GetSurfaceName() const { return m_pName ? m_pName : "<none>"; }
    void SetSurfaceName(const char* name) { m_pName = name; }

protected:
    uint32_t m_nFlags = 0;
    uint32_t m_nCategoryMask = 0xFFFFFFFFu;
    const char* m_pName = nullptr;
};
