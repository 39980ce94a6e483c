#pragma once
// A partial controller that turns one look-at definition of the entity's model toward given
// angles, a node of another entity, a point, or along a node of its own model.
//
// Type "gcLookAtController", "Look At Controller", id 270, parent gcPartialEntityController.
// Record: a block of version 1 (only 1) holding the base block.

#include <cstdint>

#include "ccore/chandle.h"
#include "gcgamecore/gcentity/gcpartialentitycontroller.h"
#include "mmath/mvector3.h"

class ePoint;
struct eLookAtState;
class gcLookAtControllerTemplate;

class gcLookAtController : public gcPartialEntityController {
public:
    static constexpr uint32_t VERSION = 1;
    // Target kinds.
    static constexpr uint16_t KIND_ANGLES = 0;
    static constexpr uint16_t KIND_NODE = 1;
    static constexpr uint16_t KIND_POINT = 2;
    static constexpr uint16_t KIND_OWN_NODE = 3;
    // How far along its node's second row the own-node target lies.
    static constexpr float OWN_NODE_REACH = 1000000.0f;

    static cType* Type();

    explicit gcLookAtController(cBase* owner = nullptr) : gcPartialEntityController(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // Explicit angles (degrees): the desired heading; the pitch stays, or becomes 0 after a target.
    void SetHeading(float heading);
    // The desired pitch; the heading stays, or becomes 0 after a target.
    void SetPitch(float pitch);
    // Both; with snap the definition's current angles jump to them.
    void SetAngles(float heading, float pitch, bool snap);
    // The definition's current angles; 0 without a valid definition.
    float GetHeading() const;
    float GetPitch() const;
    // Aims at the named node of the entity (its origin when the node is missing).
    void SetTargetNode(gcEntity* target, const char* nodeName);
    void SetTargetPoint(ePoint* point);
    // Aims along the second row of the named node of the own model.
    void SetTargetOwnNode(const char* nodeName);

    // The base frame, then the target's position handed to the definition.
    void Update(cTime dt) override;
    // The base, then while the index is valid the target.
    void Replicate(gcReplication& replication) override;

    uint16_t GetTargetKind() const { return m_nTargetKind; }
    int16_t GetNode() const { return m_nNode; }
    gcEntity* GetTargetEntity() const;
    ePoint* GetTargetPoint() const;
    // The model's state of the template's definition; null when the index names none.
    eLookAtState* GetLookAtState() const;

protected:
    void OnActivate() override;
    void OnDeactivate() override;

private:
    struct Record;
    const gcLookAtControllerTemplate* GetLookAtTemplate() const;
    void ClearTargets(uint16_t kind);
    // Explicit angles: the desired angle (x heading, y pitch of the definition's target) becomes
    // value; the other stays, or becomes 0 after a target.
    void SetDesiredAngle(float mVector3::*angle, float mVector3::*other, float value);
    void WriteNode(cBitStreamWriter& writer) const;

    cHandleT<ePoint> m_hTargetPoint;
    cHandleT<gcEntity> m_hTargetEntity;
    uint16_t m_nTargetKind = KIND_ANGLES;
    int16_t m_nNode = -1;
    gcReplicationGroup m_LookAtReplication;
};
