#pragma once
// The lobby's two options, read and assigned.

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gclvalue.h"

class gcValLobbyOptions : public gcExpressionT<gcValLobbyOptions, gcLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValLobbyOptions";
    static constexpr const char* DISPLAY_NAME = "Lobby Options";
    static constexpr int TYPE_ID = 484;
    static constexpr uint32_t VERSION = 1;

    explicit gcValLobbyOptions(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Option 0 or 1 as 1.0 or 0.0; 0.0 otherwise or without a lobby.
    float Execute() override;
    // Sets option 0 or 1 to x != 0; nothing otherwise or without a lobby.
    void SetValue(float value) override;
#if !defined(KG_FINAL)
    // "LobbyOptions[???]".
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nOption = 0;

    struct Record;
};

struct gcValLobbyOptions::Record
    : cRecord<gcValLobbyOptions, gcLValue, VERSION, VERSION, cField<&gcValLobbyOptions::m_nOption>> {};
