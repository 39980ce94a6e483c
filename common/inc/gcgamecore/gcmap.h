#pragma once
// The running map: its regions, objects and frame update.
//
// TODO(maps): the map object; until maps exist there is never a current one.

class gcMap {
public:
    // The current map; null when none runs.
    static gcMap* Get();
    // Deletes the current map, when there is one.
    static void DeleteCurrent();
};
