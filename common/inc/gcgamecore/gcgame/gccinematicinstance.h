#pragma once
// A playing copy of a cinematic: its position on the time line, the event to fire next, the
// voice-over it speaks and the subtitle controls it has open, and the cinematic it chains into
// when it ends. Every playing instance is in one global list (stepped once per map update, in
// list order) and in its cinematic's own list. An instance of a streamed cinematic's cinematic
// made while that package has no current instance becomes its current one; its deletion then
// marks the package for deletion.
//
// Type "gcCinematicInstance", "Cinematic Instance", id 361, parent cBase; its record is a
// version-1 block holding the cBase part only. Main thread only.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/chandle.h"
#include "ccore/ctime.h"

class cBitStreamReader;
class cBitStreamWriter;
class gcCinematic;
class gcCinematicEvent;
class gcEvent;
class gcEntity;
class gcStreamedCinematic;
class gcUIDialog;
class gcUILayer;
class gcUITextControl;
class gcVoiceOver;

class gcCinematicInstance : public cBase {
public:
    static constexpr uint32_t VERSION = 1;
    // Notify's kinds.
    enum eNotify : int { NOTIFY_START = 0, NOTIFY_ENDING = 1, NOTIFY_ENDED = 2 };
    // The ending notice comes this long before the later of the last event and the line's end.
    static constexpr int32_t ENDING_LEAD_TICKS = 300;

    static cType* Type();

    // Owned by its cinematic; registers with the cinematic's streamed package when that has no
    // current instance.
    explicit gcCinematicInstance(cBase* owner = nullptr);
    // Stops the voice-over, closes the subtitles, leaves both lists and, when it is the package's
    // current instance, clears it and marks the package for deletion.
    ~gcCinematicInstance() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // Links the instance at the end of both lists and starts its time line at 0 for the initiator
    // (null for none). A cinematic without events ends at once (End's answer); otherwise the start
    // events are raised with raise, and the answer is true.
    bool Start(cBase* initiator, float parameter, bool raise);
    // One step of every instance in the global list when the pass begins, in list order; instances
    // started, chained or deleted during the pass are not stepped (again). Nothing for a step of 0.
    static void UpdateAll(cTime step);
    // One step; false once the instance has ended without chaining (it is deleted then).
    bool Update(cTime step);
    // Ends the instance, raising the ended events with raise: true when it chained into its next
    // cinematic and plays on, false when it was deleted. A call while ending answers false.
    bool End(bool raise);
    // Fires event i: its voice-over (unless a save game is being restored) and its line.
    void StartEvent(int i);
    // Stops a speaking voice-over and raises "OnCinematicVOEnded".
    void StopVoiceOver();
    // Closes the dialogs of the open subtitle and speaker controls.
    void CloseSubtitles();
    // The start (0), ending (1) or ended (2) events of an ordinary or a streamed cinematic.
    void Notify(int kind);
    // Makes the instance chain into the cinematic when it ends.
    void SetNext(gcCinematic* cinematic, cBase* initiator, float parameter);

    // The first instance of the global list with the initiator whose cinematic is (or is not)
    // streamed; null when none.
    static gcCinematicInstance* Find(cBase* initiator, bool streamed);
    static gcCinematicInstance* GetFirst() { return s_pFirst; }
    gcCinematicInstance* GetNext() const { return m_pNext; }
    gcCinematicInstance* GetNextOfCinematic() const { return m_pNextOfCinematic; }
    // The cinematic that owns the instance. The class test is made again only when the owner
    // changes (a chain gives a new one): one step asks several times.
    gcCinematic* GetCinematic() const { return GetOwner() == m_pCastOwner ? m_pCinematic : CastOwner(); }
    // The streamed package the instance is the current instance of; null when none.
    gcStreamedCinematic* GetPackage() const { return m_pPackage; }
    // Forgets the package (the package goes first).
    void ReleasePackage() { m_pPackage = nullptr; }

    // The initiator, parameter, times, next event and the chained cinematic.
    bool WriteNetState(cBitStreamWriter& out) const;
    // Reads what WriteNetState wrote and restarts the current line (the voice-over and subtitle of
    // event next - 1, without its script; nothing for next event 0). False, with nothing changed,
    // for a short stream, a next-event index outside 0..event count or a chained cinematic that is
    // not a networked cinematic.
    bool ReadNetState(cBitStreamReader& in);

    cObject* GetInitiator() const { return m_hInitiator.Get(); }
    float GetParameter() const { return m_fParameter; }
    cTime GetTime() const { return m_Time; }
    cTime GetEndTime() const { return m_EndTime; }
    int32_t GetNextEvent() const { return m_nNextEvent; }
    bool IsSpeaking() const { return m_bSpeaking; }
    int32_t GetPlainChannel() const { return m_nPlainChannel; }
    int32_t GetSpeakerChannel() const { return m_nSpeakerChannel; }
    gcEntity* GetSpeaker() const;
    gcUILayer* GetUI() const { return m_pUI; }
    gcUITextControl* GetSubtitleControl() const { return m_pSubtitleControl; }
    gcUITextControl* GetSpeakerControl() const { return m_pSpeakerControl; }
    gcCinematic* GetNextCinematic() const;
    cObject* GetNextInitiator() const { return m_hNextInitiator.Get(); }
    float GetNextParameter() const { return m_fNextParameter; }

private:
    struct Record;

    // The time that many ticks after the given one, held to the tick count's range: a time read
    // from a save or a peer may lie anywhere in it.
    static cTime TicksAfter(cTime time, int64_t ticks);
    gcCinematic* CastOwner() const;
    void LinkAtEnd();
    bool FireDueEvents(int32_t s);
    const gcCinematicEvent* GetDueEvent(const gcCinematic* cinematic) const;
    // Raises the script with the initiator and Param1 = the parameter.
    void RaiseScript(gcEvent& event);
    void Unlink();
    void ChooseUI();
    void RaiseGameEvent(int event, cBase* initiator, float param1, cBase* p1 = nullptr, cBase* p2 = nullptr);
    void NotifyOrdinary(int kind);
    void NotifyStreamed(int kind);
    void StartStreamedPlayback();
    void EndStreamedPlayback();
    // StartEvent with the cinematic and its event i already looked up.
    void StartEvent(const gcCinematic& cinematic, const gcCinematicEvent& event, int i);
    // The voice-over's end time, its start (unless a save is being restored) and its line.
    void StartVoicedEvent(int i, const gcVoiceOver* voiceOver);
    void PlayVoiceOver(int i);
    void ShowLine(const gcCinematic& cinematic, const gcCinematicEvent& event, const gcVoiceOver* voiceOver);
    gcUITextControl* OpenControl(gcUIDialog* dialog, uint32_t widget, gcUIDialog** opened);
    cTime GetEndingTime(const gcCinematic* cinematic) const;
    void ReleasePackageOnChain();

    // What every step reads comes first, so that a pass over many instances touches few lines.
    cTime m_Time;
    cTime m_EndTime;
    int32_t m_nNextEvent = 0;
    // Counts the starts, so a step sees a restart made by a script.
    uint32_t m_nStarts = 0;
    gcCinematicInstance* m_pNext = nullptr;
    // The pass clock when the instance was last linked and last stepped: a pass steps only the
    // instances linked before it began and not stepped by any pass since.
    uint64_t m_nLinkClock = 0;
    uint64_t m_nStepClock = 0;
    // GetCinematic's answer for the owner it was worked out for.
    mutable const cBase* m_pCastOwner = nullptr;
    mutable gcCinematic* m_pCinematic = nullptr;
    gcUITextControl* m_pSubtitleControl = nullptr;
    gcUITextControl* m_pSpeakerControl = nullptr;
    bool m_bSpeaking = false;
    bool m_bEndingNotified = false;
    bool m_bEnding = false;
    bool m_bLinked = false;
    // The start is a chained restart (it raises the chained event).
    bool m_bChained = false;

    cHandle m_hInitiator;
    float m_fParameter = 0.0f;
    gcUILayer* m_pUI = nullptr;
    cHandle m_hSpeaker;
    int32_t m_nPlainChannel = -1;
    int32_t m_nSpeakerChannel = -1;
    gcUILayer* m_pSubtitleUI = nullptr;
    gcUILayer* m_pSpeakerUI = nullptr;
    cHandle m_hNextCinematic;
    cHandle m_hNextInitiator;
    float m_fNextParameter = 0.0f;
    gcCinematicInstance* m_pPrevOfCinematic = nullptr;
    gcCinematicInstance* m_pNextOfCinematic = nullptr;
    gcCinematicInstance* m_pPrev = nullptr;
    gcStreamedCinematic* m_pPackage = nullptr;

    static inline gcCinematicInstance* s_pFirst = nullptr;
    static inline gcCinematicInstance* s_pLast = nullptr;
    // Moves on at every link and at the start of every pass; never wraps.
    static inline uint64_t s_nPassClock = 0;
    // The instance the running pass visits next; moved on when that one leaves the list.
    static inline gcCinematicInstance* s_pPassNext = nullptr;
    // The instance whose step runs scripts now; cleared when a script deletes it.
    static inline gcCinematicInstance* s_pStepping = nullptr;
};
