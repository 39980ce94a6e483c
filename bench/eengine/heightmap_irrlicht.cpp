/*
 * Times Irrlicht's terrain work without drawing, through one process-wide Scene on a null device.
 * Set-up creates that Scene and opens the raw file; the load fills the node from it; the camera
 * call renews the frustum; registration then tests the patches, and the two counts read the levels
 * it left. Set-up has to come first, since the other functions use the Scene pointer without
 * testing it.
 */
#include "eengine/heightmap_irrlicht.h"

#include <irrlicht/irrlicht.h>

using namespace irr;

namespace {

struct Scene {
    IrrlichtDevice* device = nullptr;
    scene::ITerrainSceneNode* node = nullptr;
    scene::ICameraSceneNode* camera = nullptr;
    io::IReadFile* file = nullptr;
    core::array<s32> lods;
};

Scene* s_pScene = nullptr;

// Ours is x right, y forward, z up; Irrlicht's is x right, y up, z forward.
core::vector3df Irr(const float v[3]) { return core::vector3df(v[0], v[2], v[1]); }

}  // namespace

bool IrrlichtTerrainSetUp(const char* path, float spacing, float heightScale, float x0, float y0) {
    // A repeated call ignores its arguments and answers whether the first one opened its file.
    if (s_pScene) return s_pScene->file != nullptr;
    s_pScene = new Scene;
    Scene& s = *s_pScene;
    s.device = createDevice(video::EDT_NULL, core::dimension2d<u32>(640, 480));
    s.device->getLogger()->setLogLevel(ELL_NONE);
    scene::ISceneManager* manager = s.device->getSceneManager();
    s.camera = manager->addCameraSceneNode();
    // The node starts without a height map; the final true lets Irrlicht add it all the same.
    s.node = manager->addTerrainSceneNode(static_cast<io::IReadFile*>(nullptr), nullptr, -1,
                                          core::vector3df(x0, 0.0f, y0), core::vector3df(0, 0, 0),
                                          core::vector3df(spacing, heightScale, spacing),
                                          video::SColor(255, 255, 255, 255), 5, scene::ETPS_17, 0, true);
    // Every pose is tested again, however little the camera moved.
    s.node->setCameraMovementDelta(0.0f);
    s.node->setCameraRotationDelta(0.0f);
    s.file = s.device->getFileSystem()->createAndOpenFile(path);
    return s.file != nullptr;
}

bool IrrlichtTerrainLoad() {
    // The file stays open between loads, so each one rewinds it first.
    s_pScene->file->seek(0);
    return s_pScene->node->loadHeightMapRAW(s_pScene->file, 32, true, true, 0);
}

void IrrlichtTerrainSetCamera(const float eye[3], const float target[3], float fovY, float aspect,
                              float nearDist, float farDist) {
    scene::ICameraSceneNode* camera = s_pScene->camera;
    camera->setFOV(fovY * core::DEGTORAD);
    camera->setAspectRatio(aspect);
    camera->setNearValue(nearDist);
    camera->setFarValue(farDist);
    camera->setPosition(Irr(eye));
    camera->setTarget(Irr(target));
    // The frustum is built from the absolute position, which setPosition alone does not refresh.
    camera->updateAbsolutePosition();
    camera->render();  // the view frustum from the new pose
}

void IrrlichtTerrainRegister() { s_pScene->node->OnRegisterSceneNode(); }

int IrrlichtTerrainVisiblePatches() {
    s_pScene->node->getCurrentLODOfPatches(s_pScene->lods);
    int visible = 0;
    // Irrlicht marks a culled patch with level -1, so levels 0, -1, 2 count as two visible
    // patches.
    for (u32 i = 0; i < s_pScene->lods.size(); ++i) visible += s_pScene->lods[i] >= 0;
    return visible;
}

int IrrlichtTerrainPatches() {
    s_pScene->node->getCurrentLODOfPatches(s_pScene->lods);
    return int(s_pScene->lods.size());
}
