/*
 * Registers cRegisteredThing with its record, in which m_fScale belongs to version 2 onwards, and
 * its group's start-up.
 */
#include "cregisteredthing.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(cRegisteredThing, "Registered Thing", TESTTYPE_CLASSHELPER_FIRST,
       cRecord<cRegisteredThing, cNamed, cRegisteredThing::VERSION, 1, cField<&cRegisteredThing::m_nCount>,
               cField<&cRegisteredThing::m_fScale, 2>>);
cCLASS_STARTUP(cRegisteredThingGroup);
