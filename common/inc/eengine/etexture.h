#pragma once
// A texture the renderer samples. So far only its binding, which the video layer's stage cache calls.

class eCamera;
class eWorld;

class eTexture {
public:
    virtual ~eTexture() = default;
    // Makes this texture the one sampled on the stage (0 to 3) for the camera and world drawn.
    virtual void Bind(int stage, eCamera* camera, eWorld* world);
};
