#pragma once
// The distance, one component or the world position of an entity's node against a target entity's
// node, a point or the event's location; or the entity's height over the navigation mesh.

#include <cstdint>

#include "ccore/cname.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcgame/gcdesiredpoint.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcValEntityDistance : public gcExpressionT<gcValEntityDistance, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValEntityDistance";
    static constexpr const char* DISPLAY_NAME = "Entity Distance To";
    static constexpr int TYPE_ID = 229;
    static constexpr uint32_t VERSION = 7;

    explicit gcValEntityDistance(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The measure of the vector from the source node to the target (m_nAxis), or a direct result
    // for the nav-mesh height and the world positions; 0.0 without a source or a target.
    float Execute() override;
#if !defined(KG_FINAL)
    // "<source>[.<node>].<word>( <target> )".
    void Describe(cTextWriter& text) const override;
#endif

    // m_nTarget.
    static constexpr int32_t TARGET_ENTITY = 0;
    static constexpr int32_t TARGET_POINT = 1;
    static constexpr int32_t TARGET_EVENT_LOCATION = 2;
    static constexpr int32_t TARGET_NAV_HEIGHT = 3;
    // 4, 5, 6: the source node's world x, y, z.
    static constexpr int32_t TARGET_WORLD_X = 4;
    // m_nAxis: the signed x, y, z (0-2), the length (3), the length in the XY, XZ and YZ planes (4-6).
    static constexpr int32_t AXIS_LENGTH = 3;

    gcDesiredEntity m_Source{this};
    gcDesiredEntity m_TargetEntity{this};
    gcDesiredPoint m_TargetPoint{this};
    cName m_SourceNode;
    cName m_TargetNode;
    int32_t m_nTarget = TARGET_ENTITY;
    int32_t m_nAxis = AXIS_LENGTH;
    bool m_bSquared = false;
    bool m_bRelative = false;
    gcValueRef m_SourceIndex{this};
    gcValueRef m_TargetIndex{this};

    struct Record;

private:
    float HeightOverNavMesh(const gcEntity& entity, const char* node) const;
};

struct gcValEntityDistance::Record
    : cRecord<gcValEntityDistance, gcValue, gcValEntityDistance::VERSION, gcValEntityDistance::VERSION,
              cField<&gcValEntityDistance::m_Source>, cField<&gcValEntityDistance::m_TargetEntity>,
              cField<&gcValEntityDistance::m_TargetPoint>, cField<&gcValEntityDistance::m_nTarget>,
              cField<&gcValEntityDistance::m_SourceNode>, cField<&gcValEntityDistance::m_TargetNode>,
              cField<&gcValEntityDistance::m_bSquared>, cField<&gcValEntityDistance::m_nAxis>,
              cField<&gcValEntityDistance::m_bRelative>, cField<&gcValEntityDistance::m_SourceIndex>,
              cField<&gcValEntityDistance::m_TargetIndex>> {};
