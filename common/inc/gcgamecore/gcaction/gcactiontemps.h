#pragma once
// The only writer of the running script's temporary objects (the frame's six slots that the
// selectors <TempObject1> to <TempObject6> read): actions that produce an object store it here.

class cBase;

class gcActionTemps {
public:
    // Stores object (null too) into slot 0 to 5 of the running script's frame; true when stored.
    // Outside a script nothing is stored; a slot outside 0 to 5 warns "%s: Temporary object slot
    // [%i] is out of range" with the caller's class name and the slot, and stores nothing.
    static bool Store(const cBase& caller, int slot, cBase* object);
};
