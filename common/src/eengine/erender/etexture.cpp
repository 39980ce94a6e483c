/*
 * Holds what texture classes share: the stored format, address mode, filter switch and size, and
 * the copying of them. It also translates an address mode into sampler settings and gives the
 * storage cost of a format.
 */
#include "eengine/erender/etexture.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cfile.h"
#include "ccore/creadblock.h"
#include "ccore/crecord.h"

cCLASS_NOCOPY(eTexture, "Texture", 10,
              cRecord<eTexture, cObject, eTexture::VERSION, eTexture::VERSION, cField<&eTexture::m_nFormat>,
                      cField<&eTexture::m_nAddressMode>, cField<&eTexture::m_bFilter>,
                      cField<&eTexture::m_nWidth>, cField<&eTexture::m_nHeight>>);
cCLASS_STARTUP(eTextureGroup);

void eSamplerSettings::Set(int addressMode, bool filter, bool mip) {
    // Both axes start clamped. Mode 0 wraps both, mode 2 only V and mode 3 only U; any other value
    // leaves both clamped.
    m_nAddressU = m_nAddressV = ADDRESS_CLAMP;
    if (addressMode == 0 || addressMode == 3) m_nAddressU = ADDRESS_WRAP;
    if (addressMode == 0 || addressMode == 2) m_nAddressV = ADDRESS_WRAP;
    m_nMagFilter = m_nMinFilter = filter ? FILTER_LINEAR : FILTER_POINT;
    // Mip filtering depends on its own switch, so it can be linear while the other two filters are
    // point.
    m_nMipFilter = mip ? FILTER_LINEAR : FILTER_POINT;
}

eTexture::eTexture(cBase* owner) : cObject(owner) {}

eTexture& eTexture::operator=(const eTexture& other) {
    if (this == &other) return *this;
    cObject::operator=(other);
    m_nFormat = other.m_nFormat;
    m_nAddressMode = other.m_nAddressMode;
    m_bFilter = other.m_bFilter;
    // The texture flags are copied here although they are not among the record's fields.
    m_nTextureFlags = other.m_nTextureFlags;
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    return *this;
}

void eTexture::CopyFrom(const cBase* source) {
    if (const eTexture* from = DynamicCast<eTexture>(source)) *this = *from;
}

// By default the whole texture is used, from (0, 0) to (1, 1).
void eTexture::GetTexCoordRect(float rect[4]) const {
    rect[0] = rect[1] = 0.0f;
    rect[2] = rect[3] = 1.0f;
}

int eTexture::GetBitsPerTexel(int format) {
    switch (format) {
        // The DXT formats store blocks of 4 by 4 texels: 128 bits over 16 texels gives 8 for DXT5,
        // and 64 bits gives 4 for DXT1.
        case FORMAT_DXT5:
            return 8;
        case FORMAT_DXT1:
            return 4;
        case FORMAT_A8R8G8B8:
        case FORMAT_A8R8G8B8_ALT:
            return 32;
        default:
            // An unknown format gives 0, so a caller must not divide by the result unchecked.
            return 0;
    }
}
