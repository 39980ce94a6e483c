#pragma once
// The lowest level the log takes: a line below it is neither formatted nor handed to the output.
// For outputs that drop the lower levels anyway, so that their lines cost one compare; LOG_INFO
// (the start-up value) takes every line.

// Lines of a level below this one are dropped at once; returns the previous lowest level.
int cLogSetLowestLevel(int level);
int cLogGetLowestLevel();
