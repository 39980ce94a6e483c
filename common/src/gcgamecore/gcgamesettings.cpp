#include "gcgamecore/gcgamesettings.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(gcGameSettings, "Game Settings", 435, cRecord<gcGameSettings, cBase, gcGameSettings::VERSION, 1>);

void gcGameSettings::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) cBase::Initialize(pool, callBase);
}

void gcGameSettings::ListStoredProfiles() {}
int gcGameSettings::GetNumStoredProfiles() const { return 0; }
int gcGameSettings::GetNewestStoredProfile() const { return -1; }
gcProfile* gcGameSettings::GetCurrentProfile() const { return nullptr; }
// TODO(save games): the save and restore of the latched requests; here they stay latched.
void gcGameSettings::ProcessRequests() {}
