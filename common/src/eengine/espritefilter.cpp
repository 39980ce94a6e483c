/*
 * Registers the sprite filter class with a record of four fields that builds on the one of
 * eTextureFilter.
 */
#include "eengine/espritefilter.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/espritemtl.h"

using F = eSpriteFilter;

cCLASS(eSpriteFilter, "Sprite Filter", 99,
       cRecord<F, eTextureFilter, F::VERSION, 1, cField<&F::m_hMaterial>, cField<&F::m_bClear, 2>,
               cField<&F::m_bWriteAlpha, 3>, cField<&F::m_clearColor, 4>>);
cCLASS_FOREACH(eSpriteFilter);
