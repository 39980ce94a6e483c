// What an instance does when one of its events fires, and the events it raises when it starts,
// nears its end and ends.
#include "ccore/cdynamiccast.h"
#include "ccore/cobject.h"
#include "eengine/eaudio/eaudio.h"
#include "eengine/eaudio/eaudioplayrequest.h"
#include "eengine/einput/einput.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "gcgamecore/gcgame/gccinematic.h"
#include "gcgamecore/gcgame/gccinematicinstance.h"
#include "gcgamecore/gcgame/gcentitylayer.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcgamesettings.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcmsgcinematicended.h"
#include "gcgamecore/gcgame/gcmsgloadedstate.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcgame/gcuilayer.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

namespace {

// The channel the end of a full-screen cinematic is told on.
constexpr int CINEMATIC_CHANNEL = 2;

// Without settings the answer is no, so StartVoicedEvent plays its sound as usual.
bool IsRestoring() {
    const gcGameSettings* settings = gcGame::GetSettings();
    return settings && settings->IsRestoring();
}

// The game's default subtitle target: the second voice-over dialog for a package's cinematic.
void GetDefaultTarget(bool streamed, gcUIDialog** dialog, uint32_t* widget) {
    *dialog = nullptr;
    *widget = 0;
    // Both outputs are already cleared here, so without a game the caller gets a null dialog and
    // ShowLine opens no subtitle for it.
    const gcGame* game = gcGame::Get();
    if (!game) return;
    const gcGame::VoiceOverDialog& entry = game->m_aVoiceOverDialogs[streamed ? 1 : 0];
    *dialog = gcUILayer::GetGlobal().AsDialog(entry.hDialog.Get());
    *widget = entry.nValue;
}

}  // namespace

// -- Scripts --------------------------------------------------------------------------------------

void gcCinematicInstance::RaiseScript(gcEvent& event) {
    // An empty list runs nothing: the initiator is not even looked up.
    if (event.IsEmpty()) return;
    gcEventParams params(m_hInitiator.Get());
    gcScriptFrame frame(m_fParameter);
    event.Raise(params, frame);
}

void gcCinematicInstance::RaiseGameEvent(int event, cBase* initiator, float param1, cBase* p1, cBase* p2) {
    gcGame* game = gcGame::Get();
    if (!game) return;
    gcEventParams params(initiator, p1);
    // The constructor takes the initiator and p1; the third participant has to be stored in its
    // slot by hand.
    params.pParticipants[2] = p2;
    gcScriptFrame frame(param1);
    game->GetEvent(event).Raise(params, frame);
}

// -- Firing an event ------------------------------------------------------------------------------

// The silent path is kept short: the step's loop below has it inline.
inline void gcCinematicInstance::StartEvent(const gcCinematic& cinematic, const gcCinematicEvent& event,
                                            int i) {
    // Most events speak no line: their null handle is not looked up.
    if (const gcVoiceOver* voiceOver = event.m_hVoiceOver.IsNull() ? nullptr : event.m_hVoiceOver.Get()) {
        // The voiced path sets its own end time and does not test m_bSpeaking, so a new voiced
        // event replaces a line that is still being spoken.
        StartVoicedEvent(i, voiceOver);
        return;
    }
    // The line that speaks keeps the subtitles and the end time.
    if (m_bSpeaking) return;
    const int count = cinematic.GetNumEvents();
    // The last event has no successor and looks itself up only to keep the index in range. Of
    // three events, event 1 ends at the time of event 2, while event 2 ends at m_Time, that is at
    // once.
    const gcCinematicEvent* next = cinematic.GetEvent(i + 1 < count ? i + 1 : i);
    m_EndTime = i + 1 < count && next ? next->GetTime() : m_Time;
    // A silent event without text changes no control and opens no dialog.
    if (event.m_Text.GetOwner()) ShowLine(cinematic, event, nullptr);
}

// Finds the event by its index and hands it to the inline overload; a missing cinematic or a null
// event leaves the instance as it is.
void gcCinematicInstance::StartEvent(int i) {
    const gcCinematic* cinematic = GetCinematic();
    const gcCinematicEvent* event = cinematic ? cinematic->GetEvent(i) : nullptr;
    if (event) StartEvent(*cinematic, *event, i);
}

// The end time is taken from the voice-over first, because PlayVoiceOver raises game events whose
// scripts may change what the instance plays. While restoring, no sound starts and m_bSpeaking is
// left alone, but the end time is set and the text shown.
void gcCinematicInstance::StartVoicedEvent(int i, const gcVoiceOver* voiceOver) {
    m_EndTime = TicksAfter(m_Time, voiceOver->GetLength(1.0f).GetTicks());
    if (!IsRestoring()) PlayVoiceOver(i);
    // The start's scripts may have changed the time line: the line is looked up again.
    const gcCinematic* cinematic = GetCinematic();
    const gcCinematicEvent* event = cinematic ? cinematic->GetEvent(i) : nullptr;
    // The voice-over is also resolved again instead of using the parameter. If its handle is null
    // by now, ShowLine falls back to the event's own text.
    if (event) ShowLine(*cinematic, *event, event->m_hVoiceOver.Get());
}

// -- The step's events ----------------------------------------------------------------------------

inline const gcCinematicEvent* gcCinematicInstance::GetDueEvent(const gcCinematic* cinematic) const {
    // Only the event at m_nNextEvent is looked at, so the time line has to be in time order: an
    // event placed behind a later one waits for it. At m_Time 100 an event at 100 is due and one
    // at 101 is not.
    const gcCinematicEvent* event =
        cinematic && m_nNextEvent < cinematic->GetNumEvents() ? cinematic->GetEvent(m_nNextEvent) : nullptr;
    return event && event->GetTime().GetTicks() <= m_Time.GetTicks() ? event : nullptr;
}

// The later of the current line's end and the last event's time. With m_EndTime 500 and the last
// event at 800 the answer is 800; once that event speaks until 1100 it is 1100. Without events the
// last time counts as 0.
inline cTime gcCinematicInstance::GetEndingTime(const gcCinematic* cinematic) const {
    const int count = cinematic ? cinematic->GetNumEvents() : 0;
    const gcCinematicEvent* lastEvent = count > 0 ? cinematic->GetEvent(count - 1) : nullptr;
    const int32_t last = lastEvent ? lastEvent->m_nTime : 0;
    return cTime(m_EndTime.GetTicks() >= last ? m_EndTime.GetTicks() : last);
}

// Fires the events due at m_Time in order, several in one step if need be, then raises the ending
// notice. It returns false once s_pStepping no longer points to this instance; the caller must
// then leave the instance alone.
bool gcCinematicInstance::FireDueEvents(int32_t s) {
    const uint32_t serial = m_nStarts;
    const gcCinematic* cinematic = GetCinematic();
    while (const gcCinematicEvent* event = GetDueEvent(cinematic)) {
        StartEvent(*cinematic, *event, m_nNextEvent);
        RaiseScript(const_cast<gcCinematicEvent*>(event)->OnCinematicEvent);
        // A script can take this instance out of the step. The static pointer is therefore
        // compared before m_nStarts or another member is read.
        if (s_pStepping != this) return false;
        // Ended and chained: the new time line starts on the next step.
        if (m_nStarts != serial) return true;
        // The index moves on only after the script has run, so during the script it still names
        // the event being fired. The cinematic is then fetched afresh, as the script may have
        // changed it.
        ++m_nNextEvent;
        cinematic = GetCinematic();
    }
    // The end moves when the last line starts: the notice still comes only once.
    const int64_t ending = int64_t{GetEndingTime(cinematic).GetTicks()} - ENDING_LEAD_TICKS;
    // The window is the s ticks up to and including m_Time. If the notice is due at 900 and a step
    // of 20 reaches 910, then 890 < 900 <= 910 and it is raised; the next step, from 910 to 930,
    // no longer matches. A due time that already lies before the window raises nothing. The 64-bit
    // sums keep the subtractions from overflowing.
    if (!m_bEndingNotified && int64_t{m_Time.GetTicks()} - s < ending && ending <= m_Time.GetTicks()) {
        // Set before Notify, because the scripts it runs may come back to this instance and must
        // find the notice already given.
        m_bEndingNotified = true;
        Notify(NOTIFY_ENDING);
    }
    // The notice runs scripts too, so the answer is worked out again here.
    return s_pStepping == this;
}

// Needs an event i with a voice-over that resolves; the starting methods have tested both, and
// they are used here without another test.
void gcCinematicInstance::PlayVoiceOver(int i) {
    const gcCinematicEvent* event = GetCinematic()->GetEvent(i);
    gcVoiceOver* voiceOver = event->m_hVoiceOver.Get();
    // The old line has to stop before the channel numbers below are overwritten, since
    // StopVoiceOver finds its sound through them. It also makes the ended event of the old line
    // come before the started event of the new one.
    StopVoiceOver();
    gcEntityLayer* entities = gcEntityLayer::Get();
    gcEntity* speaker = gcEntityLayer::Resolve(event->m_hSpeaker);
    // A named node moves the sound from the speaker to that node's object. If that object is no
    // entity, speaker becomes null and the line is played as a plain sound.
    if (speaker && event->m_SpeakerNode.GetOwner())
        speaker = gcEntityLayer::ToEntity(entities->GetNodeObject(speaker, event->m_SpeakerNode));
    cObject* speakerObject = gcEntityLayer::ToObject(speaker);
    m_hSpeaker.Set(speakerObject);
    cHandleT<eSoundData> sound;
    sound.Set(voiceOver);
    // Exactly one of the two channel numbers is assigned: the speaker's for a sound on an entity,
    // the plain one for a sound without a place or with m_bPlainSound set.
    if (speaker && !event->m_bPlainSound) {
        gcEventParams params(speakerObject);
        gcScriptFrame frame(m_fParameter);
        gcScriptContext context(&params, &frame, gcScriptContext::GetCurrentEvent());
        // The channel is read while a context with the speaker as participant and m_fParameter as
        // its parameter is in place.
        const int channel = static_cast<int>(event->m_Channel.GetFloat());
        m_nSpeakerChannel = entities->PlaySound(speaker, channel, sound, 1.0f, 1.0f, cTime());
    } else {
        eAudioPlayRequest request;
        request.m_hSoundData = sound;
        m_nPlainChannel = eAudio::Play(request);
    }
    m_bSpeaking = true;
    // The started event carries the first two participants at most; missing ones are passed as
    // null.
    cObject* p1 = event->m_Participants.GetSize() > 0 ? event->m_Participants[0].Get() : nullptr;
    cObject* p2 = event->m_Participants.GetSize() > 1 ? event->m_Participants[1].Get() : nullptr;
    RaiseGameEvent(gcGame::EVENT_CINEMATICVOSTARTED, speakerObject, voiceOver->GetLengthSeconds(1.0f), p1,
                   p2);
}

// Does nothing unless a line is speaking, so a repeated call raises no second ended event.
void gcCinematicInstance::StopVoiceOver() {
    if (!m_bSpeaking) return;
    gcEntity* speaker = GetSpeaker();
    // A negative plain channel means that the line was played on the speaker. If the speaker is
    // gone there is nothing to stop, but the number is still reset.
    if (m_nPlainChannel < 0) {
        if (speaker) gcEntityLayer::Get()->StopSound(speaker, m_nSpeakerChannel);
        m_nSpeakerChannel = -1;
    } else {
        eAudio::StopChannel(m_nPlainChannel, cTime());
        m_nPlainChannel = -1;
    }
    // Cleared before the event is raised, so a script that stops the voice-over again finds
    // nothing speaking.
    m_bSpeaking = false;
    RaiseGameEvent(gcGame::EVENT_CINEMATICVOENDED, gcEntityLayer::ToObject(speaker), 0.0f);
}

// -- Subtitles ------------------------------------------------------------------------------------

void gcCinematicInstance::ChooseUI() {
    const gcCinematic* cinematic = GetCinematic();
    gcEntity* entity = gcEntityLayer::ToEntity(m_hInitiator.Get());
    // The global layer is the default. The layer of the initiator's camera replaces it only when
    // several views are shown, the cinematic does not ask for global subtitles, and the initiator
    // is an entity that has a camera.
    m_pUI = &gcUILayer::GetGlobal();
    if ((cinematic && cinematic->m_bGlobalSubtitles) || !entity || gcViewport::IsSingleView()) return;
    if (gcCamera* camera = gcViewport::FindEntityCamera(entity, false)) m_pUI = &camera->GetUI();
}

// Finds the text control of a widget, opening its dialog if needed. The widget is looked up first,
// so a dialog without it is not opened for nothing. The last parameter goes both ways: a dialog
// passed in is used as it is, and the one used is handed back.
gcUITextControl* gcCinematicInstance::OpenControl(gcUIDialog* dialog, uint32_t widget, gcUIDialog** opened) {
    if (!dialog || !m_pUI || !m_pUI->GetTextControl(dialog, widget)) return nullptr;
    gcUIDialog* open = *opened;
    if (!open) open = m_pUI->IsDialogOpen(dialog) ? dialog : m_pUI->OpenDialog(dialog, nullptr, m_hInitiator);
    *opened = open;
    // OpenDialog may return another dialog than the one asked for, so the control is taken from
    // the open one.
    return open ? m_pUI->GetTextControl(open, widget) : nullptr;
}

void gcCinematicInstance::ShowLine(const gcCinematic& cinematic, const gcCinematicEvent& event,
                                   const gcVoiceOver* voiceOver) {
    // The voice-over's text goes before the event's own text, even when the voice-over has none.
    const gcStringRef& line = voiceOver ? voiceOver->m_Text : event.m_Text;
    const gcUILayer& ui = gcUILayer::GetGlobal();
    if (m_pSubtitleControl) {
        // A line without text leaves the previous subtitle standing, whereas the speaker's text is
        // set from each voice-over.
        if (line.GetOwner()) ui.SetControlText(m_pSubtitleControl, line);
        if (m_pSpeakerControl && voiceOver) ui.SetControlText(m_pSpeakerControl, voiceOver->m_SecondText);
        return;
    }
    if (!m_pUI) return;
    gcUIDialog* dialog = ui.AsDialog(cinematic.m_SubtitleWidget.GetOwner());
    uint32_t widget = cinematic.m_SubtitleWidget.GetItemPair().GetValue();
    // The default target stands in only when the cinematic names no dialog; the speaker's widget
    // has no such default.
    if (!dialog) GetDefaultTarget(cinematic.IsStreamed(), &dialog, &widget);
    gcUIDialog* opened = nullptr;
    if (dialog && line.GetOwner()) {
        m_pSubtitleControl = OpenControl(dialog, widget, &opened);
        if (m_pSubtitleControl) {
            // The layer is kept with the control because ChooseUI may change m_pUI later, while
            // CloseSubtitles has to close the dialog on the layer that opened it.
            m_pSubtitleUI = m_pUI;
            ui.SetControlText(m_pSubtitleControl, line);
        }
    }
    if (!voiceOver || !voiceOver->m_SecondText.GetOwner()) return;
    gcUIDialog* speakerDialog = ui.AsDialog(cinematic.m_SpeakerWidget.GetOwner());
    // When both widgets belong to one dialog, the instance just opened is passed on, so the
    // speaker's control is found there and the dialog is not opened a second time.
    gcUIDialog* speakerOpened = speakerDialog == dialog ? opened : nullptr;
    m_pSpeakerControl =
        OpenControl(speakerDialog, cinematic.m_SpeakerWidget.GetItemPair().GetValue(), &speakerOpened);
    if (!m_pSpeakerControl) return;
    m_pSpeakerUI = m_pUI;
    ui.SetControlText(m_pSpeakerControl, voiceOver->m_SecondText);
}

void gcCinematicInstance::CloseSubtitles() {
    if (m_pSubtitleControl && m_pSubtitleUI)
        m_pSubtitleUI->CloseDialog(m_pSubtitleUI->GetControlDialog(m_pSubtitleControl));
    if (m_pSpeakerControl && m_pSpeakerUI)
        m_pSpeakerUI->CloseDialog(m_pSpeakerUI->GetControlDialog(m_pSpeakerControl));
    // With the controls cleared, the next ShowLine opens its dialogs anew instead of writing to
    // closed ones.
    m_pSubtitleControl = m_pSpeakerControl = nullptr;
    m_pSubtitleUI = m_pSpeakerUI = nullptr;
}

// -- Start and end events -------------------------------------------------------------------------

void gcCinematicInstance::Notify(int kind) {
    // Without a cinematic the ordinary events are raised.
    const gcCinematic* cinematic = GetCinematic();
    if (cinematic && cinematic->IsStreamed())
        NotifyStreamed(kind);
    else
        NotifyOrdinary(kind);
}

void gcCinematicInstance::NotifyOrdinary(int kind) {
    cObject* initiator = m_hInitiator.Get();
    if (kind == NOTIFY_START) {
        // A chained instance raises the chained event in place of the started one.
        RaiseGameEvent(m_bChained ? gcGame::EVENT_CINEMATICCHAINED : gcGame::EVENT_CINEMATICSTARTED,
                       initiator, m_fParameter);
        return;
    }
    // An instance that chains neither nears its end nor ends.
    if (GetNextCinematic()) return;
    if (kind == NOTIFY_ENDING) {
        RaiseGameEvent(gcGame::EVENT_CINEMATICENDING, initiator, m_fParameter);
        return;
    }
    RaiseGameEvent(gcGame::EVENT_CINEMATICENDED, initiator, m_fParameter);
    // The cinematic is looked up after the game event, whose scripts may have changed it; its own
    // script comes last.
    if (gcCinematic* cinematic = GetCinematic()) RaiseScript(cinematic->OnEnded);
}

void gcCinematicInstance::NotifyStreamed(int kind) {
    gcMap* map = gcMap::Get();
    // Asked once, before any event is raised, so scripts run from here cannot change which branch
    // is taken. Without a map there is no follower.
    const bool follower = map && gcStreamedCinematic::IsFollowerPending(map);
    cObject* initiator = m_hInitiator.Get();
    if (kind == NOTIFY_START) {
        // With a follower pending, only the chained event is raised at the start, and nothing near
        // or at the end. EndStreamedPlayback is then skipped too, so the map flags last through
        // the whole chain.
        if (follower) {
            RaiseGameEvent(gcGame::EVENT_STREAMEDCINEMATICCHAINED, initiator, m_fParameter);
            return;
        }
        // Playback is set up before the event, so scripts of the started event already find the
        // flag set and the entities inactive.
        if (map && map->HasMapFlags(gcMap::MF_CINEMATIC_4000)) StartStreamedPlayback();
        RaiseGameEvent(gcGame::EVENT_STREAMEDCINEMATICSTARTED, initiator, m_fParameter);
    } else if (kind == NOTIFY_ENDING) {
        if (!follower) RaiseGameEvent(gcGame::EVENT_STREAMEDCINEMATICENDING, initiator, m_fParameter);
    } else if (!follower) {
        RaiseGameEvent(gcGame::EVENT_STREAMEDCINEMATICENDED, initiator, m_fParameter);
        if (gcCinematic* cinematic = GetCinematic()) RaiseScript(cinematic->OnEnded);
        // Comes after both scripts, which therefore still run with the playback flags set.
        EndStreamedPlayback();
    }
}

// A full-screen cinematic holds the players: their entities stand still until it ends.
void gcCinematicInstance::StartStreamedPlayback() {
    // Needs a map; NotifyStreamed has checked it.
    gcMap::Get()->SetMapFlags(gcMap::MF_CINEMATIC_8000, true);
    // Counting starts at 1, so player 0 is passed over. Players without an entity are skipped.
    for (int i = 1; i < gcPlayer::MAX_PLAYERS; ++i) {
        const gcPlayer* player = gcPlayer::Get(i);
        if (gcEntity* entity = player ? gcEntityLayer::Resolve(player->GetEntityHandle()) : nullptr)
            gcEntityLayer::Get()->Activate(entity, false);
    }
}

void gcCinematicInstance::EndStreamedPlayback() {
    gcMap* map = gcMap::Get();
    if (!map) return;
    map->SetMapFlags(gcMap::MF_CINEMATIC_2000 | gcMap::MF_CINEMATIC_1000 | gcMap::MF_CINEMATIC_8000, false);
    // MF_CINEMATIC_4000 is not among the flags cleared above, so it can still be tested here.
    // Without it no message is sent.
    if (map->HasMapFlags(gcMap::MF_CINEMATIC_4000)) {
        gcMsgCinematicEnded ended;
        gcNetGame::Broadcast(CINEMATIC_CHANNEL, ended, 0);
        // The peers stopped sending state while it played: the loaded state asks them again.
        gcMsgLoadedState state(true);
        // Only the server broadcasts the state, whereas each machine sends it to the server. Both
        // go out after the ended message.
        if (gcNetGame::IsServer()) gcNetGame::Broadcast(CINEMATIC_CHANNEL, state, 0);
        gcNetGame::SendToServer(CINEMATIC_CHANNEL, state);
        gcEntityLayer::Get()->ValidateCinematicSpawns();
    }
    // Time spent watching without touching the controls is not to count as idle.
    eInput::ClearIdleTime();
}
