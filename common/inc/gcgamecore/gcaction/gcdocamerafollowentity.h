#pragma once
// Starts an orbit (follow kind 0) or a chase (follow kind 1) of an entity on a game camera.

#include <cstdint>

#include "gcgamecore/gcaction/gcdocameramode.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"

class gcDoCameraFollowEntity : public gcExpressionT<gcDoCameraFollowEntity, gcDoCameraMode> {
public:
    static constexpr const char* TYPE_NAME = "gcDoCameraFollowEntity";
    static constexpr const char* DISPLAY_NAME = "Camera Follow Entity";
    static constexpr int TYPE_ID = 593;
    static constexpr uint32_t VERSION = 2;

    enum eFollowKind : int32_t { FOLLOW_ORBIT = 0, FOLLOW_CHASE = 1 };

    explicit gcDoCameraFollowEntity(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The camera, then the entity (a missing one is reported whatever the camera's lock), then the
    // hold condition; any of them failing gives 0.0. Another follow kind starts nothing: 1.0.
    float Execute() override;
#if !defined(KG_FINAL)
    // The camera's text, ".FollowEntity???( ", the entity's text, " )".
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredEntity m_entity{this};
    int32_t m_nFollowKind = FOLLOW_ORBIT;

    struct Record;

private:
    // Records older than the follow kind were written by chasing editors.
    void ChaseInOldRecords() { m_nFollowKind = FOLLOW_CHASE; }
};

struct gcDoCameraFollowEntity::Record
    : cRecord<gcDoCameraFollowEntity, gcDoCameraMode, gcDoCameraFollowEntity::VERSION, 1,
              cField<&gcDoCameraFollowEntity::m_entity>, cField<&gcDoCameraFollowEntity::m_nFollowKind, 2>,
              cOnRead<&gcDoCameraFollowEntity::ChaseInOldRecords, 1, 1>> {};
