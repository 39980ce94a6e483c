#pragma once
// The exit order made visible. The process-wide objects that start-up builds, and those first used
// later (locks, pools, profile groups), say here that exit is destroying them. Nothing is kept: a
// sink that a test installs sees each note as it happens. The sink is a plain pointer, so notes
// stay safe to make until the process ends.

// what: the kind of object ("lock", "pool", ...); name: which one (may be null).
using cExitTraceFunc = void (*)(const char* what, const char* name);

// Installs the sink (null: none) and returns the previous one.
cExitTraceFunc cExitTraceSetSink(cExitTraceFunc sink);
// Hands the note to the sink when there is one.
void cExitTraceNote(const char* what, const char* name = nullptr);
