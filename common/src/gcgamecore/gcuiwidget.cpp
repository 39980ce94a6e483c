/*
 * Registers gcUIWidget as a class type with cNamed as its base.
 */
#include "gcgamecore/gcuiwidget.h"

#include "ccore/cclass.h"

cCLASS_TYPE(gcUIWidget, "UI Widget", 132, cNamed);
