#pragma once
// The heading that leads an entity along the navigation meshes towards a target object or its
// stored destination; optionally measuring the distance into a script temporary and storing the
// destination.

#include <cstdint>

#include "ccore/cbaseptr.h"
#include "ccore/cname.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcdesiredobject.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValNavMeshDirection : public gcExpressionT<gcValNavMeshDirection, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValNavMeshDirection";
    static constexpr const char* DISPLAY_NAME = "NavMesh Object Direction";
    static constexpr int TYPE_ID = 250;
    static constexpr uint32_t VERSION = 10;

    explicit gcValNavMeshDirection(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The heading of the route direction from the entity to the target (an entity, its node, or a
    // point); without a route the entity's target heading, and system message SM_NO_ROUTE to it. 0.0
    // without an entity, a map, or a target; "Unknown target object type in gcValNavMeshDirection"
    // for a target of another class.
    float Execute() override;
#if !defined(KG_FINAL)
    // "<entity>.NavMeshHeading", then the target ("( To Stored NavMesh Dest )", "[<none>]" or
    // "[<class>( <target> )]" and " ( node: %s )"), "( store dist in Temp%i )" and "( save dest )".
    void Describe(cTextWriter& text) const override;
#endif

    // The radius the route query keeps from walls for a model of the scaled radius: within
    // [MIN_RADIUS, MAX_RADIUS], the lower bound for NaN.
    static float RouteRadius(float scaledRadius);
    static constexpr float MIN_RADIUS = 0.01f;
    static constexpr float MAX_RADIUS = 0.25f;

    // m_nFlags.
    // The horizontal distance to the target into Temp(m_nTempIndex + 1), -1 there without a route.
    static constexpr int32_t FLAG_STORE_DISTANCE = 1;
    // The target placed on the mesh from above rather than snapped to the nearest mesh.
    static constexpr int32_t FLAG_FROM_ABOVE = 2;
    // The target saved as the entity's stored destination (its path approach position).
    static constexpr int32_t FLAG_SAVE_DESTINATION = 4;
    // The stored destination is the target.
    static constexpr int32_t FLAG_TO_DESTINATION = 8;
    // Built-in system message sent when no route is found.
    static constexpr int SM_NO_ROUTE = 18;

    gcDesiredEntity m_Entity{this};
    cBasePtr<gcDesiredObject> m_pTarget{this};
    uint32_t m_nSteps = 15;
    int32_t m_nFlags = 0;
    cName m_TargetNode;
    uint32_t m_nTempIndex = 0;

    struct Record;
};

struct gcValNavMeshDirection::Record
    : cRecord<gcValNavMeshDirection, gcValue, gcValNavMeshDirection::VERSION, gcValNavMeshDirection::VERSION,
              cField<&gcValNavMeshDirection::m_Entity>, cField<&gcValNavMeshDirection::m_pTarget>,
              cField<&gcValNavMeshDirection::m_nSteps>, cField<&gcValNavMeshDirection::m_nFlags>,
              cField<&gcValNavMeshDirection::m_TargetNode>, cField<&gcValNavMeshDirection::m_nTempIndex>> {};
