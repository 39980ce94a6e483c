#include "gcgamecore/gcentity/gcentitygeomconfig.h"

// TODO(sub-geometries): the controller class of a controllable piece; none here.
const cType* gcEntityGeomConfig::GetControllerType() const { return nullptr; }
