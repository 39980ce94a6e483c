#pragma once
// One hit sphere of an attack: a sphere of the radius on a node of the attacker's model.
//
// Type "gcEntityAttackHelper", "Entity Attack Helper", id 325, parent cBase. Record, version 2
// only: the node name, the radius, the search-attached flag (1 byte).

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/cname.h"

class gcEntityAttackHelper : public cBase {
public:
    static constexpr uint32_t VERSION = 2;

    static cType* Type();

    explicit gcEntityAttackHelper(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // Empty: the attacker itself.
    cName m_nodeName;
    float m_fRadius = 0.1f;
    // A node the attacker's model lacks is also looked for on the entities attached to it.
    bool m_bSearchAttached = false;

private:
    struct Record;
};
