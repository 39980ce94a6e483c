/*
 * Registers a sprite material that stores flags and a colour after the base material's data, and
 * leaves copying to its Record.
 */
#include "eengine/erender/espritemtl.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS_NOCOPY(eSpriteMtl, "Sprite Material", 63,
              cRecord<eSpriteMtl, eMaterial, eSpriteMtl::VERSION, eSpriteMtl::VERSION,
                      cField<&eSpriteMtl::m_nSpriteFlags>, cField<&eSpriteMtl::m_color>>);

void eSpriteMtl::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }
