#pragma once
// The controller of an entity, for the actions that reach a player's own device.

class gcEntity;

// No entity: the local player's id. Otherwise the controller of the player that controls the
// entity or one of its attachment parents; -1 when no player controls it.
int GetEntityControllerId(const gcEntity* entity);
