#pragma once
// The template of a partial controller: a controller that runs beside the entity's primary one.

#include "ccore/cbase.h"

class gcPartialEntityControllerTemplate : public cBase {
public:
    explicit gcPartialEntityControllerTemplate(cBase* owner = nullptr) : cBase(owner) {}
};
