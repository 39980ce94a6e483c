#pragma once
// The names the entity messages' descriptions print.

#include <cstdint>

#include "ccore/chandle.h"

class gcEntity;

class gcEntityMsgText {
public:
    // The networked object of a network id, as an entity message names it; empty for none.
    static cHandle Find(uint32_t id);
    // The networked entity of a network id, or null.
    static gcEntity* FindEntity(uint32_t id);
    // The name of the object the handle names; empty for none.
    static const char* Name(const cHandle& handle);
    // The name of the template: the given one when it names a template, else the entity's; missing
    // when neither is found.
    static const char* TemplateName(const cHandle& entity, const cHandle& entityTemplate,
                                    const char* missing);
};
