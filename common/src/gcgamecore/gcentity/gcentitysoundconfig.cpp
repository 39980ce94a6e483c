/*
 * Registers the record that stores a sound handle with its node name, start delay and flags, and,
 * outside KG_FINAL builds, gives a config a readable name taken from its sound.
 */
#include "gcgamecore/gcentity/gcentitysoundconfig.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "ccore/cstrutil.h"
#include "eengine/eaudio/esounddata.h"

cCLASS(gcEntitySoundConfig, "Entity Sound Config", 161,
       cRecord<gcEntitySoundConfig, cBase, gcEntitySoundConfig::VERSION, gcEntitySoundConfig::VERSION,
               cField<&gcEntitySoundConfig::m_hSound>, cField<&gcEntitySoundConfig::m_NodeName>,
               cField<&gcEntitySoundConfig::m_tStartDelay>, cField<&gcEntitySoundConfig::m_nFlags>>);
cCLASS_FOREACH(gcEntitySoundConfig);

#if !defined(KG_FINAL)
void gcEntitySoundConfig::GetName(char* out, int size) const {
    if (!out || size <= 0) return;
    const eSoundData* sound = m_hSound.Get();
    const char* name = !sound ? "<none>" : (sound->GetName()[0] ? sound->GetName() : "( Unnamed )");
    cStrCopyN(out, name, size);
}
#endif
