/*
 * Reads one number out of a transform: an angle or a position component. Execute works in two
 * steps: m_nSource picks where the transform comes from, a resolved point or the current event's
 * parameters, and m_nOutput picks the number. When no transform can be had, the answer is 0.
 */
#include "gcgamecore/gcvalue/gcvalpointvalue.h"

#include "ccore/cassert.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcvalue/gcvalentityhelper.h"

cCLASS_STARTUP(gcValPointValue);

float gcValPointValue::Execute() {
    mMatrix4 transform;
    if (m_nSource == SOURCE_POINT) {
        const ePoint* point = m_Point.ResolveAs(true);
        if (!point) {
            cREPORT("Invalid point specification.");
            return 0.0f;
        }
        transform = point->m_transform;
    } else if (m_nSource == SOURCE_EVENT_LOCATION) {
        const gcEventParams* params = EventParams();
        // An event without a transform answers 0 with no report, unlike a point that fails to
        // resolve.
        if (!params || !params->pTransform) return 0.0f;
        transform = *params->pTransform;
    } else {
        cREPORT("Unknown PointValue type");
        return 0.0f;
    }
    switch (m_nOutput) {
        case 0:
            return gcValEntityHelper::Heading(transform);
        case 1:
            return gcValEntityHelper::Pitch(transform);
        case 2:
            return gcValEntityHelper::Roll(transform);
        case 3:
        case 4:
        case 5:
            // Outputs 3 to 5 map to components 0 to 2, so output 4 reads m_pos[1].
            return transform.m_pos[int(m_nOutput) - 3];
        default:
            return 0.0f;
    }
}

#if !defined(KG_FINAL)
void gcValPointValue::Describe(cTextWriter& text) const {
    text.Append("?\?\?");
    if (m_nSource == SOURCE_POINT) {
        text.Append("( ");
        m_Point.Describe(text);
        text.Append(" )");
    }
    text.Append(".?\?\?");
}
#endif
