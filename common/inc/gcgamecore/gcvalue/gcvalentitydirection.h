#pragma once
// The direction in which an entity's node must point to face, lead or lob a shot at a target (an
// entity's node, a point, the event's location or a camera), with an offset around the target; or
// the node's roll, or the down vector of the entity's physics controller.

#include <cstdint>

#include "ccore/cname.h"
#include "gcgamecore/gcentity/gcdesiredcamera.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcgame/gcdesiredpoint.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcValEntityDirection : public gcExpressionT<gcValEntityDirection, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValEntityDirection";
    static constexpr const char* DISPLAY_NAME = "Entity Direction";
    static constexpr int TYPE_ID = 240;
    static constexpr uint32_t VERSION = 11;
    static constexpr uint32_t OLDEST_VERSION = 9;

    explicit gcValEntityDirection(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // By m_nOutput: the aim's heading (0) or pitch (1), the source node's roll (2), the heading (3)
    // or pitch (4) of the physics controller's down vector (0.0 and -90.0 without one). 0.0 without
    // a source, or a target the kind asks for.
    float Execute() override;
#if !defined(KG_FINAL)
    // "<source>[.<node>].[Relative]???[To]" then "( <target> )" for a target kind.
    void Describe(cTextWriter& text) const override;
#endif

    // m_nOutput.
    static constexpr uint32_t OUTPUT_HEADING = 0;
    static constexpr uint32_t OUTPUT_PITCH = 1;
    static constexpr uint32_t OUTPUT_ROLL = 2;
    static constexpr uint32_t OUTPUT_DOWN_HEADING = 3;
    static constexpr uint32_t OUTPUT_DOWN_PITCH = 4;
    // m_nTarget.
    static constexpr uint32_t TARGET_NONE = 0;
    static constexpr uint32_t TARGET_ENTITY = 1;
    static constexpr uint32_t TARGET_POINT = 2;
    static constexpr uint32_t TARGET_EVENT_LOCATION = 3;
    static constexpr uint32_t TARGET_CAMERA = 4;
    // m_nOffset: the amount added to the aim's z (1), the aim moved on a circle around the target
    // entity (2).
    static constexpr uint32_t OFFSET_UP = 1;
    static constexpr uint32_t OFFSET_CIRCLE = 2;

    uint32_t m_nOutput = OUTPUT_HEADING;
    gcDesiredEntity m_Source{this};
    gcDesiredEntity m_TargetEntity{this};
    gcDesiredPoint m_TargetPoint{this};
    gcDesiredCamera m_TargetCamera{this};
    cName m_SourceNode;
    gcValueRef m_SourceIndex{this};
    cName m_TargetNode;
    gcValueRef m_TargetIndex{this};
    uint32_t m_nTarget = TARGET_NONE;
    uint32_t m_bLead = 0;
    uint32_t m_nOffset = 0;
    gcValueRef m_Speed{this};
    gcValueRef m_GravityScale{this};
    gcValueRef m_OffsetAmount{this};
    gcValueRef m_OffsetAngle{this};
    bool m_bRelative = false;
    bool m_bHighArc = false;
    bool m_bCorrection = false;

    struct Record;

private:
    // The vector from the source node at s towards the target; false when the kind's target is
    // missing.
    bool TargetVector(const gcEntity& source, const mVector3& s, float speed, mVector3& v) const;
};

struct gcValEntityDirection::Record
    : cRecord<gcValEntityDirection, gcValue, gcValEntityDirection::VERSION,
              gcValEntityDirection::OLDEST_VERSION, cField<&gcValEntityDirection::m_nOutput>,
              cField<&gcValEntityDirection::m_Source>, cField<&gcValEntityDirection::m_TargetEntity>,
              cField<&gcValEntityDirection::m_SourceNode>, cField<&gcValEntityDirection::m_TargetNode>,
              cField<&gcValEntityDirection::m_TargetIndex>, cField<&gcValEntityDirection::m_bLead>,
              cField<&gcValEntityDirection::m_Speed>, cField<&gcValEntityDirection::m_GravityScale>,
              cField<&gcValEntityDirection::m_nTarget>, cField<&gcValEntityDirection::m_TargetPoint>,
              cField<&gcValEntityDirection::m_bRelative>, cField<&gcValEntityDirection::m_OffsetAmount>,
              cField<&gcValEntityDirection::m_bHighArc>, cField<&gcValEntityDirection::m_bCorrection>,
              cField<&gcValEntityDirection::m_nOffset>, cField<&gcValEntityDirection::m_OffsetAngle>,
              cField<&gcValEntityDirection::m_TargetCamera, 10>,
              cField<&gcValEntityDirection::m_SourceIndex, 11>> {};
