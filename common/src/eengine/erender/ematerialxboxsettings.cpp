#include "eengine/erender/ematerialxboxsettings.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS_NOCOPY(
    eMaterialXboxSettings, "Material XBox Settings", 486,
    cRecord<eMaterialXboxSettings, cBase, eMaterialXboxSettings::VERSION, eMaterialXboxSettings::VERSION>);

eMaterialXboxSettings::eMaterialXboxSettings(cBase* owner) : cBase(owner) {}

bool eMaterialXboxSettings::IsConfigured() const { return true; }

// Nothing of its own to copy; subclasses copy through it.
void eMaterialXboxSettings::CopyFrom(const cBase*) {}
