#pragma once
// Opens or closes a portal of the world for visibility. Not gated on authority: on a client the
// flag changes locally until the server's next region state replaces it, so a script that opens a
// door for every machine runs on the server.

#include <cstdint>

#include "gcgamecore/gcgame/gcdesiredportal.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"

class gcDoPortalActivate : public gcExpressionT<gcDoPortalActivate, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoPortalActivate";
    static constexpr const char* DISPLAY_NAME = "Portal Activate";
    static constexpr int TYPE_ID = 550;
    static constexpr uint32_t VERSION = 1;

    explicit gcDoPortalActivate(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // ePortal::SetActive (m_bActivate) on the selected portal; a selection that finds nothing is
    // reported by the resolver. 1.0 either way.
    float Execute() override;
#if !defined(KG_FINAL)
    // "ActivatePortal( " or "DeactivatePortal( ", the selection's text, then " )".
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredPortal m_portal{this};
    bool m_bActivate = true;

    struct Record;
};

struct gcDoPortalActivate::Record
    : cRecord<gcDoPortalActivate, gcAction, gcDoPortalActivate::VERSION, 1,
              cField<&gcDoPortalActivate::m_bActivate>, cField<&gcDoPortalActivate::m_portal>> {};
