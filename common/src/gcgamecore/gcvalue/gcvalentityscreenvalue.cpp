/*
 * Describes how an entity appears through a camera: screen position, size in pixels, visibility,
 * or simply its radius. Execute settles one world point first, either the node raised by an offset
 * or a predicted intercept point, and the camera outputs all work from it. A missing entity or
 * camera gives -1.
 */
#include "gcgamecore/gcvalue/gcvalentityscreenvalue.h"

#include "eengine/eworld/ecamera.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcvalue/gcvalentityhelper.h"

cCLASS_STARTUP(gcValEntityScreenValue);

namespace H = gcValEntityHelper;

float gcValEntityScreenValue::Execute() {
    const gcEntity* entity = H::Resolve(m_Entity);
    if (!entity) return -1.0f;
    const eDynamicGeom* geom = entity->GetGeom();
    const float radius = geom ? geom->GetScaledRadius() : 0.0f;
    // Returned before the camera is resolved, so the radius works without one.
    if (m_nOutput == OUTPUT_RADIUS) return radius;
    gcCamera* camera = m_Camera.Resolve(true);
    if (!camera) return -1.0f;
    eCamera& view = camera->GetView();

    mMatrix4 node;
    const bool found = H::GetNodeTransform(*entity, m_Node.c_str(), node);
    mVector3 at;
    if (m_bLead) {
        mVector3 velocity;
        entity->GetVelocity(velocity);
        // Predicts where something leaving the camera at the given speed would meet the moving
        // node. The height offset isn't applied on this branch.
        gcEntity::ComputeInterceptPoint(camera->GetPosition(), mVector3::Zero(), node.m_pos, velocity,
                                        m_Speed.GetFloat(), at);
    } else {
        // A node the model lacks measures the entity itself.
        at = found ? node.m_pos : H::GetPosition(*entity);
        at.z += m_HeightOffset.GetFloat();
    }

    switch (m_nOutput) {
        case 0:
        case 1: {
            mVector3 screen = mVector3::Zero();
            view.ProjectToScreen(at, &screen, -1.0f, -1.0f);
            return screen[int(m_nOutput)];
        }
        case OUTPUT_WIDTH:
        case OUTPUT_HEIGHT: {
            const float distance = mVector3::Distance(at, view.GetCameraToWorld().m_pos);
            float hfov = 0.0f, vfov = 0.0f;
            view.GetFrustum().GetFieldOfView(hfov, vfov);
            const bool width = m_nOutput == OUTPUT_WIDTH;
            const float tangent = mTan((width ? hfov : vfov) * 0.5f);
            // A camera at the point, or a view without a field, sees no size.
            if (!(distance > 0.0f) || !(tangent > 0.0f)) return -1.0f;
            const eViewport& viewport = view.GetViewport();
            // The view spans 2 * distance * tangent across the viewport, and the object 2 *
            // radius, so the twos cancel. For 1000 pixels, radius 1, tangent 1 and distance 10,
            // the size is 100 pixels.
            return float(width ? viewport.nWidth : viewport.nHeight) * radius / tangent / distance;
        }
        case OUTPUT_ON_SCREEN: {
            mVector3 screen = mVector3::Zero();
            const bool visible = view.ProjectToScreen(at, &screen, -1.0f, -1.0f);
            // Visibility is the return value, so the projected point goes out through the first
            // three temps, overwriting what they held. Without a frame only the visibility is
            // delivered.
            if (gcScriptFrame* frame = Frame()) {
                frame->fTemps[0] = screen.x;
                frame->fTemps[1] = screen.y;
                frame->fTemps[2] = screen.z * view.GetDistanceScale();
            }
            return visible ? 1.0f : 0.0f;
        }
        default:
            return -1.0f;
    }
}

#if !defined(KG_FINAL)
void gcValEntityScreenValue::Describe(cTextWriter& text) const {
    m_Entity.Describe(text);
    text.Append(".Screen?\?\?");
}
#endif
