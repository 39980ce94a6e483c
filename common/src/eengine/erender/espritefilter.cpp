/*
 * Registers a sprite filter whose record adds a material handle, a clear switch, an alpha-write
 * switch and a clear colour to eTextureFilter.
 */
#include "eengine/erender/espritefilter.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/erender/espritemtl.h"

using eSF = eSpriteFilter;

cCLASS(eSpriteFilter, "Sprite Filter", 99,
       cRecord<eSF, eTextureFilter, eSF::VERSION, 1, cField<&eSF::m_hMaterial>, cField<&eSF::m_bClear, 2>,
               cField<&eSF::m_bWriteAlpha, 3>, cField<&eSF::m_clearColor, 4>>);
cCLASS_FOREACH(eSpriteFilter);
