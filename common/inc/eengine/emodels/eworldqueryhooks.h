#pragma once
// The hooks through which physics reaches the world queries that the models build (physics links no
// model code): the collision handlers' collider transforms of dynamic models, and the broadphase's
// static query, a "Cull Box" from the room of the body's geom. Installed by the models' start-up.

class eWorldQueryHooks {
public:
    eWorldQueryHooks() = delete;

    static void Install();
};
