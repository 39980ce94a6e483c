/*
 * Picks a parameter on the path an entity follows, then returns the distance to that point, the
 * parameter itself or the path's distance at it. The parameter comes from the follower, the path's
 * end or a script value, and other sources use 0. Failures and unknown outputs give -1.
 */
#include "gcgamecore/gcvalue/gcvalentitypathdistance.h"

#include <algorithm>

#include "eengine/eworld/epath.h"
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcvalue/gcvalentityhelper.h"

cCLASS_STARTUP(gcValEntityPathDistance);

namespace H = gcValEntityHelper;

float gcValEntityPathDistance::Execute() {
    const gcEntity* entity = H::Resolve(m_Entity);
    if (!entity || !gcMap::Get()) return -1.0f;
    gcEntityMotion* motion = nullptr;
    const ePath* path = H::FollowedPath(*entity, motion);
    // A path without points has no position to measure to.
    if (!path || path->GetNumPoints() <= 0) return -1.0f;
    const ePathFollower& follower = motion->m_pathFollower;
    const float last = path->GetLastParam();
    float t = 0.0f;
    switch (m_nParamSource) {
        case 0:
            t = follower.m_fParam;
            break;
        case 1:
            t = follower.m_fClosestParam;
            break;
        case 2:
            t = last;
            break;
        case PARAM_VALUE: {
            // NaN takes the lower bound.
            const float value = m_Param.GetFloat();
            // With a last parameter of 8, a value of 11 becomes 8 and -2 becomes 0.
            t = value > 0.0f ? std::min(value, last) : 0.0f;
            break;
        }
        default:
            break;
    }
    switch (m_nOutput) {
        case 0:
        case 1: {
            mVector3 v;
            path->GetPositionAt(t, v);
            v -= H::GetPosition(*entity);
            // Dropping z gives the horizontal distance: an offset of (3, 4, 12) measures 5 instead
            // of 13.
            if (m_nOutput == 1) v.z = 0.0f;
            return v.Length();
        }
        case 2:
            return t;
        case 3:
            return path->GetDistanceAt(t);
        default:
            return -1.0f;
    }
}

#if !defined(KG_FINAL)
void gcValEntityPathDistance::Describe(cTextWriter& text) const {
    m_Entity.Describe(text);
    text.Append(".Path?\?\?To?\?\?");
}
#endif
