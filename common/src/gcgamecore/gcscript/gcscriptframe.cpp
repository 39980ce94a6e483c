#include "gcgamecore/gcscript/gcscriptframe.h"

#include "ccore/cbitstream.h"
#include "ccore/cstreamops.h"
#include "gcgamecore/gcscript/gcenumeration.h"

bool gcScriptFrame::Transfer(cBitStreamWriter& writer) const {
    bool ok = true;
    for (float param : fParams) ok = writer.TransferFloat(param, true) && ok;
    for (const gcEnumerationEntryRef& entry : EnumEntries) ok = cStreamTransfer(writer, entry) && ok;
    return ok;
}

void gcScriptFrame::ReadBits(cBitStreamReader& reader) {
    *this = gcScriptFrame();
    for (float& param : fParams) param = reader.ReadFloat(true);
    // The owner resolves only to a networked enumeration; the entry is checked when it is used.
    for (gcEnumerationEntryRef& entry : EnumEntries) cStreamReadBits(reader, entry);
}
