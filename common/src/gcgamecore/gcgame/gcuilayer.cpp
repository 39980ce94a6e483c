/*
 * Lets other code supply the UI layer through Install; until then Create and GetGlobal fall back
 * to a plain gcUILayer, so callers of GetGlobal need no null check.
 */
#include "gcgamecore/gcgame/gcuilayer.h"

#include "ccore/chandle.h"
#include "ccore/ctype.h"

namespace {

gcUILayer& Neutral() {
    static gcUILayer s_neutral;
    return s_neutral;
}

}  // namespace

void gcUILayer::Install(Factory factory, gcUILayer* global) {
    s_pFactory = factory;
    s_pGlobal = global;
}

gcUILayer* gcUILayer::Create() { return s_pFactory ? s_pFactory() : new gcUILayer(); }

gcUILayer& gcUILayer::GetGlobal() { return s_pGlobal ? *s_pGlobal : Neutral(); }

cType* gcUILayer::GetDialogType() { return cType::Find(DIALOG_TYPE_ID); }

void gcUILayer::KeepDialog(cHandle& handle) { handle.KeepIfA(GetDialogType()); }
