#pragma once
// The math library's value types: vectors, matrices, quaternions and colours,
// with the scalar helpers. Row vectors; +x right, +y forward, +z up; angles in degrees.

#include "mmath/mcolor.h"
#include "mmath/mmatrix3.h"
#include "mmath/mmatrix4.h"
#include "mmath/mmatrix44.h"
#include "mmath/mquat.h"
#include "mmath/mrect.h"
#include "mmath/mscalar.h"
#include "mmath/mvector2.h"
#include "mmath/mvector3.h"
#include "mmath/mvector4.h"
