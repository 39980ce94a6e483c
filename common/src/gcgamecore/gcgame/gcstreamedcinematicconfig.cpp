/*
 * Registers the record that says how one streamed cinematic is played, and finds a readable name
 * for it. GetName prefers the name of a package in a slot whose GUID matches, and falls back on a
 * name made from the GUID when no slot holds it.
 */
#include "gcgamecore/gcgame/gcstreamedcinematicconfig.h"

#include "ccore/cclass.h"
#include "ccore/cname.h"
#include "ccore/cobject.h"
#include "ccore/crecord.h"
#include "ccore/cstrutil.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"

cCLASS(gcStreamedCinematicConfig, "StreamedCinematicConfig", 446,
       cRecord<gcStreamedCinematicConfig, cBase, gcStreamedCinematicConfig::VERSION,
               gcStreamedCinematicConfig::VERSION, cField<&gcStreamedCinematicConfig::m_cinematic>,
               cField<&gcStreamedCinematicConfig::m_hInitiator>,
               cField<&gcStreamedCinematicConfig::m_bFullscreen>,
               cField<&gcStreamedCinematicConfig::m_secondGUID>,
               cField<&gcStreamedCinematicConfig::m_bDoubleBuffered>>);
cCLASS_FOREACH(gcStreamedCinematicConfig);

void gcStreamedCinematicConfig::GetName(char* out, int size) const {
    // Without room for even a terminator the buffer is left untouched.
    if (!out || size <= 0) return;
    for (int slot = 0; slot < gcStreamedCinematic::NUM_SLOTS; ++slot) {
        const gcStreamedCinematic* package = gcStreamedCinematic::Get(slot);
        if (package && package->GetGUID() == m_cinematic) {
            cStrCopyN(out, package->GetName(), size);
            return;
        }
    }
    cName name;
    // This is the usual path for a cinematic that has not been loaded yet.
    cObject::SetNameFromGUID(m_cinematic, gcStreamedCinematic::Type(), 0, 0, name);
    cStrCopyN(out, name.c_str(), size);
}
