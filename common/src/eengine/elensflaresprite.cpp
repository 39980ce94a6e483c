/*
 * Describes a lens flare sprite's fields to the class system and, outside final builds, formats a
 * one-line label from its sprite's name, offset, scale and alpha.
 */
#include "eengine/elensflaresprite.h"

#include <cstdio>

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/esprite.h"

using S = eLensFlareSprite;

cCLASS(eLensFlareSprite, "Lens Flare Sprite", 410,
       cRecord<S, cBase, S::VERSION, S::VERSION, cField<&S::m_nFlags>, cField<&S::m_hSprite>,
               cField<&S::m_fOffset>, cField<&S::m_fScale>, cField<&S::m_fAlpha>, cField<&S::m_fRotation>>);
cCLASS_FOREACH(eLensFlareSprite);

#if !defined(KG_FINAL)
void eLensFlareSprite::GetName(char* out, int size) const {
    // Long text is cut to size - 1 characters, since snprintf counts the ending null in size.
    if (!out || size <= 0) return;
    const eSprite* sprite = GetSprite();
    std::snprintf(out, static_cast<size_t>(size), "%s: O=%5.2f S=%5.2f A=%5.3f",
                  sprite ? sprite->GetName() : "", static_cast<double>(m_fOffset),
                  static_cast<double>(m_fScale), static_cast<double>(m_fAlpha));
}
#endif

eSprite* eLensFlareSprite::GetSprite() const { return m_hSprite.Get(); }
