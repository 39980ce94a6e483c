#pragma once
// A cinematic: a time line of cinematic events that plays for an initiator with one parameter.
// Each playing copy is a gcCinematicInstance owned by the cinematic and linked in its ring, so a
// cinematic that goes away first ends nothing but deletes its instances. Cinematics live in the
// game's and the map's groups, inside external cinematics and inside streamed cinematics.
//
// Type "gcCinematic", "Cinematic", id 355, parent cObject, folder "Cinematics", extension "cin";
// its group gcCinematicGroup (id 360). Its record is a version-5 block (5 only): the cObject part,
// the events, the skippable, cancelable and global-subtitles flags, the subtitle and speaker
// widgets and "OnEnded". The ring is not stored, and copies leave it alone. A widget's owner read
// from the record that is no dialog is dropped, its item kept.

#include <cstdint>

#include "ccore/cbasearray.h"
#include "ccore/cgroupt.h"
#include "ccore/cobject.h"
#include "ccore/csubhandle.h"
#include "gcgamecore/gcgame/gccinematicevent.h"
#include "gcgamecore/gcgame/gcuilayer.h"
#include "gcgamecore/gcscript/gcevent.h"

class gcCinematicInstance;
class gcReplication;

class gcCinematic : public cObject {
public:
    static constexpr uint32_t VERSION = 5;
    static constexpr const char* TYPE_DIRECTORY = "Cinematics";
    static constexpr const char* TYPE_EXTENSION = "cin";

    static cType* Type();

    explicit gcCinematic(cBase* owner = nullptr) : cObject(owner) {}
    // Every instance playing it is deleted first (without its ended events).
    ~gcCinematic() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Version 5 only.
    bool Read(cFile& file, cMemPool* pool) override;
    // All fields but the ring.
    void CopyFrom(const cBase* source) override;
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    // A new instance in the game's "Dynamic Instances" pool, owned by this cinematic and not yet
    // started; null without a game or with the pool full.
    gcCinematicInstance* CreateInstance();
    // True when the cinematic is the one a streamed cinematic holds.
    bool IsStreamed() const;
    int GetNumEvents() const { return m_Events.GetSize(); }
    gcCinematicEvent* GetEvent(int i) const { return m_Events.GetAt(i); }
    // The first instance of the ring; null when none plays.
    gcCinematicInstance* GetFirstInstance() const { return m_pFirstInstance; }

    // The ordinary instances of the global ring, for the game-state replication: writing, a 1 bit,
    // the cinematic's network id and the state of each, then a 0 bit; reading, the playing
    // ordinary instances end without events, then each entry is made again. An entry whose id
    // names no networked cinematic, or whose state does not stand, is read and dropped with a
    // report, and the read fails.
    static bool ReplicateInstances(gcReplication& replication);

    cBaseArray<gcCinematicEvent> m_Events{this};
    bool m_bSkippable = false;
    bool m_bCancelable = false;
    bool m_bGlobalSubtitles = false;
    gcUILayerWidgetRef m_SubtitleWidget;
    gcUILayerWidgetRef m_SpeakerWidget;
    gcEvent OnEnded{this, "OnEnded"};

private:
    friend class gcCinematicInstance;
    struct Record;

    // Each widget's owner that is no dialog is dropped.
    void KeepDialogWidgets();

    gcCinematicInstance* m_pFirstInstance = nullptr;
    // The ring's last instance: a start links at the end without walking the ring.
    gcCinematicInstance* m_pLastInstance = nullptr;
};

cGROUP_CLASS(gcCinematicGroup, gcCinematic, 360);
