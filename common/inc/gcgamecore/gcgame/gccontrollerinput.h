#pragma once
// The game's reading of the controllers' inputs, which the camera, the game's controller events,
// the cinematic skip and the script value "Controller State" share.

class gcControllerInput {
public:
    // The answer of the query (0..15) about the pad input (0..90) on the pad, or the sum of the
    // answers over the four pads for a negative pad (the idle time: the shortest of the four; the
    // binding: -1). A pad above 3 is reported by the pad layer and answers 0; an input outside
    // 0..90 answers 0.
    static float Sample(int query, int input, int pad);
};
