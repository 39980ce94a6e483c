#pragma once
// Irrlicht's particle scene node on its null driver, the particle benchmark's peer.

// A device with a camera and a node holding n particles: a box emitter run for one second at n a
// second, then stopped; gravity, fade-out, rotation, scale and attraction affectors. Once.
void IrrlichtParticlesSetUp(int n);
// The node's animation ms later than the last (OnAnimate, then the registration that moves the
// particles in this version).
void IrrlichtParticlesAnimate(unsigned ms);
// The node's render: its billboard quads built into its buffer (the null driver draws nothing).
void IrrlichtParticlesRender();
