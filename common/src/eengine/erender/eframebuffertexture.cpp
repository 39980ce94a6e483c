/*
 * Registers a virtual texture whose record adds one flag to its base and runs TakeTargetSize when
 * it is read.
 */
#include "eengine/erender/eframebuffertexture.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(
    eFrameBufferTexture, "FrameBuffer Texture", 313,
    cRecord<eFrameBufferTexture, eVirtualTexture, eFrameBufferTexture::VERSION, eFrameBufferTexture::VERSION,
            cField<&eFrameBufferTexture::m_bOpaqueAlpha>, cOnRead<&eFrameBufferTexture::TakeTargetSize>>);
