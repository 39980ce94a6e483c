/*
 * Registers eSoundDataMap as a class whose record adds no fields to that of eSoundData.
 */
#include "eengine/eaudio/esounddatamap.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(eSoundDataMap, "Sound Data", 42,
       cRecord<eSoundDataMap, eSoundData, eSoundDataMap::VERSION, eSoundDataMap::VERSION>);

eSoundDataMap::eSoundDataMap(cBase* owner) : eSoundData(owner) {}
