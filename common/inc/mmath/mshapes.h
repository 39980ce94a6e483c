#pragma once
// The bounding and query shapes with their containment, clip, closest-point, ray and swept tests.

#include "mmath/mbox.h"
#include "mmath/mcapsule.h"
#include "mmath/mclosest.h"
#include "mmath/mfrustum.h"
#include "mmath/mlimits.h"
#include "mmath/mplane.h"
#include "mmath/mquadratic.h"
#include "mmath/mray.h"
#include "mmath/mrayhit.h"
#include "mmath/mraytest.h"
#include "mmath/msegment.h"
#include "mmath/msphere.h"
#include "mmath/msweephit.h"
#include "mmath/msweeptest.h"
#include "mmath/mtriangle.h"
#include "mmath/mvolume.h"
