#pragma once
// The scripts' door to save games and profiles: capture and restore of the game state into save
// buffers, save files, saving, loading, resetting and deleting profiles, clearing stored map and
// region states, and save-storage housekeeping. Outcomes are left in the save storage's status.

#include <cstdint>

#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcDoSaveGameOp : public gcExpressionT<gcDoSaveGameOp, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoSaveGameOp";
    static constexpr const char* DISPLAY_NAME = "Save Game Op";
    static constexpr int TYPE_ID = 423;
    static constexpr uint32_t VERSION = 6;

    explicit gcDoSaveGameOp(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // On a network client reports that only the server saves, and carries on. A profile
    // operation without the profile it selects reports "SaveGameOp: Selects invalid profile" and
    // answers 0.0; everything else answers 1.0.
    float Execute() override;
#if !defined(KG_FINAL)
    // "SaveGameOp( ???" and the values the operation uses (A, B, C, D), then " )".
    void Describe(cTextWriter& text) const override;
#endif

    // The save-game flag that the save-game value reads; operation 21 sets it.
    static void SetSaveGameFlag(bool on);

    int32_t m_nOperation = 0;
    // The profile (absent: the current one).
    gcValueRef m_valueA{this};
    // The save file, the region-set group or the flag.
    gcValueRef m_valueB{this};
    // The saved profile (absent: -1).
    gcValueRef m_valueC{this};
    // The save buffer or the region set; from version 6.
    gcValueRef m_valueD{this};

    struct Record;
};

struct gcDoSaveGameOp::Record
    : cRecord<gcDoSaveGameOp, gcAction, gcDoSaveGameOp::VERSION, 5, cField<&gcDoSaveGameOp::m_nOperation>,
              cField<&gcDoSaveGameOp::m_valueB>, cField<&gcDoSaveGameOp::m_valueA>,
              cField<&gcDoSaveGameOp::m_valueC>, cField<&gcDoSaveGameOp::m_valueD, 6>> {};
