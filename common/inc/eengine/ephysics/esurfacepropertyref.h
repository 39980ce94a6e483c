#pragma once
// How a surface names its physical property: the property table's handle and the property's id
// (id 0 names none). The table answers for its properties (esurfacepropertytable.h), so a reference
// to a replaced property or a gone table resolves to nothing. Its record is the table's reference
// record followed by the id as 32 bits.

#include "ccore/csubhandle.h"

class eSurfacePropertyTable;
class eSurfaceProperty;

using eSurfacePropertyRef = cSubHandle<eSurfacePropertyTable, eSurfaceProperty>;
