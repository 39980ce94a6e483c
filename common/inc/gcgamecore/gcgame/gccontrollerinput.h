#pragma once
// The game's reading of the controllers' inputs, which the camera, the game's controller events,
// the cinematic skip and the script value "Controller State" share.

class gcControllerInput {
public:
    // The input of that kind and item on the controller, or the sum over the four controllers for
    // a negative index.
    // TODO(script values): the controller inputs; until then every input reads 0.0.
    static float Sample(int kind, int item, int controller);
};
