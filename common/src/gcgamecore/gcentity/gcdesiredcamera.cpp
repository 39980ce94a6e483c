/*
 * Resolves a stored camera choice to a camera: the current one, that of a viewport, or the one
 * belonging to a selected entity. The entity choice is passed to gcViewport for the search, while
 * the others are answered here. Describe gives the choice as text.
 */
#include "gcgamecore/gcentity/gcdesiredcamera.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "gcgamecore/gcgame/gcviewport.h"

namespace {

// The viewport of selections 1 to 7; -1 for the entity, the current camera and any other.
int ViewportOfSelection(int32_t selection) {
    // Selections 1 and 2 share viewport 0, while 7 maps to viewport 4; the -1 entries end as a
    // null camera in ViewportCamera.
    static constexpr int VIEWPORTS[] = {-1, 0, 0, 1, 2, 3, -1, 4};
    return selection >= 0 && selection < 8 ? VIEWPORTS[selection] : -1;
}

gcCamera* ViewportCamera(int index) {
    gcViewport* viewport = index >= 0 ? gcViewport::Get(index) : nullptr;
    return viewport ? viewport->GetCamera() : nullptr;
}

}  // namespace

cCLASS(gcDesiredCamera, "Desired Camera", 166,
       cRecord<gcDesiredCamera, cBase, gcDesiredCamera::VERSION, gcDesiredCamera::VERSION,
               cField<&gcDesiredCamera::m_nCamera>, cField<&gcDesiredCamera::m_Entity>>);
cCLASS_FOREACH(gcDesiredCamera);

gcCamera* gcDesiredCamera::Resolve(bool bReport) const {
    if (m_nCamera == CAMERA_ENTITY) {
        gcEntity* entity = m_Entity.ResolveAs(true);
        // An entity that is not locally controlled yields null without a search or a report from
        // here.
        return entity && entity->IsLocallyControlled() ? GetEntityCamera(entity, bReport) : nullptr;
    }
    gcCamera* camera =
        m_nCamera == CAMERA_CURRENT ? gcCamera::GetCurrent() : ViewportCamera(ViewportOfSelection(m_nCamera));
    if (!camera && bReport) cREPORT("Action/Evaluation: Selects invalid camera");
    return camera;
}

void gcDesiredCamera::Describe(cTextWriter& text) const {
    if (m_nCamera == CAMERA_ENTITY)
        m_Entity.Describe(text);
    else
        text.Append("???");
    text.Append(".Camera");
}

gcCamera* gcDesiredCamera::GetEntityCamera(gcEntity* entity, bool bReport) {
    return gcViewport::FindEntityCamera(entity, bReport);
}
