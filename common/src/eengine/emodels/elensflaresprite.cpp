/*
 * Describes one image of a lens flare, a sprite handle with its offset, scale, alpha and rotation,
 * and builds a label for it in non-final builds.
 */
#include "eengine/emodels/elensflaresprite.h"

#include <cstdio>

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/emodels/esprite.h"

using eLFS = eLensFlareSprite;

cCLASS(eLensFlareSprite, "Lens Flare Sprite", 410,
       cRecord<eLFS, cBase, eLFS::VERSION, eLFS::VERSION, cField<&eLFS::m_nFlags>, cField<&eLFS::m_hSprite>,
               cField<&eLFS::m_fOffset>, cField<&eLFS::m_fScale>, cField<&eLFS::m_fAlpha>,
               cField<&eLFS::m_fRotation>>);
cCLASS_FOREACH(eLensFlareSprite);

#if !defined(KG_FINAL)
// Offset 0.5, scale 1 and alpha 0.25 read as O= 0.50 S= 1.00 A=0.250 after the sprite's name. A
// label too long for size is cut short.
void eLensFlareSprite::GetName(char* out, int size) const {
    if (!out || size <= 0) return;
    const eSprite* sprite = GetSprite();
    std::snprintf(out, static_cast<size_t>(size), "%s: O=%5.2f S=%5.2f A=%5.3f",
                  sprite ? sprite->GetName() : "", static_cast<double>(m_fOffset),
                  static_cast<double>(m_fScale), static_cast<double>(m_fAlpha));
}
#endif

eSprite* eLensFlareSprite::GetSprite() const { return m_hSprite.Get(); }
