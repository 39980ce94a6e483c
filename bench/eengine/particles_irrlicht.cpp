/*
 * Steps one Irrlicht particle node by hand on a stopped timer, so that the particles age by just
 * the milliseconds asked for. The first set-up builds the Scene, fills the node and shuts off
 * emission; later animation moves that same population, and rendering turns it into quads.
 * Animating and rendering need the set-up to have run.
 */
#include "eengine/particles_irrlicht.h"

#include <irrlicht/irrlicht.h>

using namespace irr;

namespace {

struct Scene {
    IrrlichtDevice* device = nullptr;
    scene::IParticleSystemSceneNode* node = nullptr;
    u32 time = 1;  // a node's first animation only notes the time, and 0 means none yet

    // This version advances its particles when the node registers for drawing, by the device's timer.
    void Step(u32 ms) {
        // The timer is set before the node registers, because registration reads the device's time
        // to move the particles.
        time += ms;
        device->getTimer()->setTime(time);
        node->OnAnimate(time);
        node->OnRegisterSceneNode();
    }

    explicit Scene(int n) {
        device = createDevice(video::EDT_NULL, core::dimension2d<u32>(64, 48));
        scene::ISceneManager* manager = device->getSceneManager();
        scene::ICameraSceneNode* camera =
            manager->addCameraSceneNode(nullptr, core::vector3df(0, 0, -20), core::vector3df(0, 0, 0));
        node = manager->addParticleSystemSceneNode(false);
        // Equal minimum and maximum rates take the randomness out of the emission.
        const u32 rate = u32(n);
        scene::IParticleEmitter* emitter = node->createBoxEmitter(
            core::aabbox3df(-5, -5, -5, 5, 5, 5), core::vector3df(0.0f, 0.002f, 0.0f), rate, rate,
            video::SColor(255, 255, 128, 64), video::SColor(255, 255, 128, 64), 3600000, 3600000, 30,
            core::dimension2df(0.5f, 0.5f), core::dimension2df(0.5f, 0.5f));
        node->setEmitter(emitter);
        scene::IParticleAffector* affectors[] = {
            node->createGravityAffector(core::vector3df(0.0f, -0.0098f, 0.0f), 100000),
            node->createFadeOutParticleAffector(video::SColor(0, 0, 0, 0), 600),
            node->createRotationAffector(core::vector3df(0.0f, 0.0f, 90.0f)),
            node->createScaleParticleAffector(core::dimension2df(2.0f, 2.0f)),
            node->createAttractionAffector(core::vector3df(0, 0, 5), 0.5f),
        };
        for (scene::IParticleAffector* a : affectors) {
            node->addAffector(a);
            // The create call handed over one reference and addAffector took another; dropping
            // ours leaves the node as owner.
            a->drop();
        }
        device->getTimer()->stop();
        // The zero step only notes time 1, so the next one, at 1001, sees a full 1000 ms.
        Step(0);
        Step(1000);  // one second at n a second
        emitter->setMinParticlesPerSecond(0);
        emitter->setMaxParticlesPerSecond(0);
        emitter->drop();
        // The quads face the active camera, so its matrices must be set before the node renders.
        camera->OnAnimate(time);
        camera->render();
    }
};

Scene* s_pScene = nullptr;

}  // namespace

void IrrlichtParticlesSetUp(int n) {
    if (!s_pScene) s_pScene = new Scene(n);
}

void IrrlichtParticlesAnimate(unsigned ms) { s_pScene->Step(ms); }

void IrrlichtParticlesRender() { s_pScene->node->render(); }
