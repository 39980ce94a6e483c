/*
 * Registers eBlurFilter, a texture filter whose record holds its radius, intensity and colour.
 */
#include "eengine/erender/eblurfilter.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(eBlurFilter, "Blur Filter", 317,
       cRecord<eBlurFilter, eTextureFilter, eBlurFilter::VERSION, eBlurFilter::VERSION,
               cField<&eBlurFilter::m_fRadius>, cField<&eBlurFilter::m_fIntensity>,
               cField<&eBlurFilter::m_color>>);
