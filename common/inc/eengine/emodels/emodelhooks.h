#pragma once
// The hooks through which the world reaches the models (the world links no model code): a room's
// static model, made from the room's static model template, and the dynamic fluids linked into a
// room, which its fluid test asks, and the sky a room environment culls. Installed by the models'
// start-up.

class eModelHooks {
public:
    eModelHooks() = delete;

    // The models' start-up: fills eRoom's model hooks.
    static void Install();
};
