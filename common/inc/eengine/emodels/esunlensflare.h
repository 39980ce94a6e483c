#pragma once
// The lens flare of a directional light (eStaticSunLight), drawn by the models' lens flare.

class eCamera;
class eStaticSunLight;
class eWorld;

class eSunLensFlare {
public:
    eSunLensFlare() = delete;

    // Draws the light's flare for one viewport, eStaticSunLight::FLARE_DISTANCE from the camera
    // against the light's direction, when its handle resolves to a lens flare and drawing it is on;
    // nothing otherwise.
    static void Draw(const eStaticSunLight& sun, eWorld* world, eCamera* camera, eCamera* screenCamera);
};
