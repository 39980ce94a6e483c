/*
 * Supplies the list of value classes that an index selects from, and a small script machine that
 * calls a given function from within a running handler. cFuzzDispatch builds the machine once, in
 * a pool of its own: an enumeration with one message, a parent and a child state, and a handler
 * for that message in each. Dispatch stores the function and its argument in the statics of
 * cFuzzRunAction and sends the message to the child, whose script holds such an action; the action
 * then makes the call. Those statics are shared by the whole process, so dispatches must run one
 * after another and not nest.
 */
#pragma once
// The classes of the values' fuzz target, in the order of the input's first byte (that of the value
// family's table), shared with the seed writer (kg_fuzzseeds) so that a seed's first byte names its
// class.

#include <tuple>

#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "fuzzobjectkinds.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcenumerationentry.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/gcstate.h"
#include "gcgamecore/gcscript/gcstatehandler.h"
#include "gcgamecore/gcscript/gcstateinfo.h"
#include "gcgamecore/gcscript/gcstatemachine.h"
#include "gcgamecore/gcvalue/gceventstring.h"
#include "gcgamecore/gcvalue/gcformatstring.h"
#include "gcgamecore/gcvalue/gcgamestrings.h"
#include "gcgamecore/gcvalue/gclanguagestrings.h"
#include "gcgamecore/gcvalue/gclobbyaccountstrings.h"
#include "gcgamecore/gcvalue/gclobbyconfigstrings.h"
#include "gcgamecore/gcvalue/gclobbyfriendstrings.h"
#include "gcgamecore/gcvalue/gclobbygamestrings.h"
#include "gcgamecore/gcvalue/gclobbymailstrings.h"
#include "gcgamecore/gcvalue/gclobbyscoreboardrowstrings.h"
#include "gcgamecore/gcvalue/gclobbyscoreboardstrings.h"
#include "gcgamecore/gcvalue/gclobbyuserstrings.h"
#include "gcgamecore/gcvalue/gcnetworkconfigstrings.h"
#include "gcgamecore/gcvalue/gcplayerstrings.h"
#include "gcgamecore/gcvalue/gcprofilestring.h"
#include "gcgamecore/gcvalue/gcstatstrackingstrings.h"
#include "gcgamecore/gcvalue/gcstringtablevalue.h"
#include "gcgamecore/gcvalue/gctablestring.h"
#include "gcgamecore/gcvalue/gcuicontrolstring.h"
#include "gcgamecore/gcvalue/gcuserstrings.h"
#include "gcgamecore/gcvalue/gcvalbinaryop.h"
#include "gcgamecore/gcvalue/gcvalcamerafollowentity3rdvariable.h"
#include "gcgamecore/gcvalue/gcvalcameraisvalid.h"
#include "gcgamecore/gcvalue/gcvalcameravalue.h"
#include "gcgamecore/gcvalue/gcvalcameravariable.h"
#include "gcgamecore/gcvalue/gcvalcinematicinfo.h"
#include "gcgamecore/gcvalue/gcvalconstant.h"
#include "gcgamecore/gcvalue/gcvalcontrollerstate.h"
#include "gcgamecore/gcvalue/gcvaldrivestatus.h"
#include "gcgamecore/gcvalue/gcvalentityconstant.h"
#include "gcgamecore/gcvalue/gcvalentitydirection.h"
#include "gcgamecore/gcvalue/gcvalentitydistance.h"
#include "gcgamecore/gcvalue/gcvalentityhasanimation.h"
#include "gcgamecore/gcvalue/gcvalentityhasconstants.h"
#include "gcgamecore/gcvalue/gcvalentityhastimesince.h"
#include "gcgamecore/gcvalue/gcvalentityhasvariables.h"
#include "gcgamecore/gcvalue/gcvalentityisactive.h"
#include "gcgamecore/gcvalue/gcvalentityisattacking.h"
#include "gcgamecore/gcvalue/gcvalentityisinfluid.h"
#include "gcgamecore/gcvalue/gcvalentityislocallycontrolled.h"
#include "gcgamecore/gcvalue/gcvalentityisvalid.h"
#include "gcgamecore/gcvalue/gcvalentitypathdirection.h"
#include "gcgamecore/gcvalue/gcvalentitypathdistance.h"
#include "gcgamecore/gcvalue/gcvalentityscreenvalue.h"
#include "gcgamecore/gcvalue/gcvalentitysoundfrequency.h"
#include "gcgamecore/gcvalue/gcvalentitytimesince.h"
#include "gcgamecore/gcvalue/gcvalentityvariable.h"
#include "gcgamecore/gcvalue/gcvalentityvelocity.h"
#include "gcgamecore/gcvalue/gcvalenumerationentry.h"
#include "gcgamecore/gcvalue/gcvaleventvar.h"
#include "gcgamecore/gcvalue/gcvalexternalvariable.h"
#include "gcgamecore/gcvalue/gcvalgamesetting.h"
#include "gcgamecore/gcvalue/gcvalheadset.h"
#include "gcgamecore/gcvalue/gcvalkeyboardstate.h"
#include "gcgamecore/gcvalue/gcvallobbyconnectionstatus.h"
#include "gcgamecore/gcvalue/gcvallobbyfriendinfo.h"
#include "gcgamecore/gcvalue/gcvallobbygameinfo.h"
#include "gcgamecore/gcvalue/gcvallobbyinfo.h"
#include "gcgamecore/gcvalue/gcvallobbymailinfo.h"
#include "gcgamecore/gcvalue/gcvallobbyoptions.h"
#include "gcgamecore/gcvalue/gcvallobbyscoreboardinfo.h"
#include "gcgamecore/gcvalue/gcvallobbyscoreboardrowinfo.h"
#include "gcgamecore/gcvalue/gcvallobbysessionstatus.h"
#include "gcgamecore/gcvalue/gcvallobbystatus.h"
#include "gcgamecore/gcvalue/gcvallobbyuserinfo.h"
#include "gcgamecore/gcvalue/gcvalmaploading.h"
#include "gcgamecore/gcvalue/gcvalmemcardstatus.h"
#include "gcgamecore/gcvalue/gcvalmousestate.h"
#include "gcgamecore/gcvalue/gcvalnavmeshdirection.h"
#include "gcgamecore/gcvalue/gcvalnetworkstate.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"
#include "gcgamecore/gcvalue/gcvalobjectcompare.h"
#include "gcgamecore/gcvalue/gcvalobjecthascategory.h"
#include "gcgamecore/gcvalue/gcvalobjecthasrelation.h"
#include "gcgamecore/gcvalue/gcvalobjectisvalid.h"
#include "gcgamecore/gcvalue/gcvalpointvalue.h"
#include "gcgamecore/gcvalue/gcvalrandomnumber.h"
#include "gcgamecore/gcvalue/gcvalsavegame.h"
#include "gcgamecore/gcvalue/gcvalstatetimer.h"
#include "gcgamecore/gcvalue/gcvalstatstracking.h"
#include "gcgamecore/gcvalue/gcvalstringcompare.h"
#include "gcgamecore/gcvalue/gcvalstringindex.h"
#include "gcgamecore/gcvalue/gcvaltableentry.h"
#include "gcgamecore/gcvalue/gcvaltableinfo.h"
#include "gcgamecore/gcvalue/gcvaltrinaryop.h"
#include "gcgamecore/gcvalue/gcvalunaryop.h"
#include "gcgamecore/gcvalue/gcvalvariable.h"
// The interface values.
#include "gcgamecore/gcvalue/gcvaluichecked.h"
#include "gcgamecore/gcvalue/gcvaluienabled.h"
#include "gcgamecore/gcvalue/gcvaluilistinfo.h"
#include "gcgamecore/gcvalue/gcvaluiopacity.h"
#include "gcgamecore/gcvalue/gcvaluiposition.h"
#include "gcgamecore/gcvalue/gcvaluisize.h"
#include "gcgamecore/gcvalue/gcvaluitexcoord.h"
#include "gcgamecore/gcvalue/gcvaluitextparam.h"
#include "gcgamecore/gcvalue/gcvaluivar.h"
#include "gcgamecore/gcvalue/gcvaluivisible.h"

using cFuzzValueKinds = std::tuple<
    gcValNumber, gcValUnaryOp, gcValBinaryOp, gcValTrinaryOp, gcValConstant, gcValVariable,
    gcValExternalVariable, gcValEventVar, gcValEnumerationEntry, gcValRandomNumber, gcValStateTimer,
    gcValControllerState, gcEventString, gcFormatString, gcGameStrings, gcLanguageStrings,
    gcNetworkConfigStrings, gcProfileString, gcStatsTrackingStrings, gcStringTableValue, gcTableString,
    gcUIControlString, gcUserStrings, gcPlayerStrings, gcValTableEntry, gcValTableInfo, gcValStringCompare,
    gcValStringIndex, gcValStatsTracking, gcValGameSetting, gcValSaveGame, gcValMapLoading,
    gcValCinematicInfo,
    // Devices, network state, cameras and the lobby.
    gcValKeyboardState, gcValMouseState, gcValHeadset, gcValMemCardStatus, gcValDriveStatus,
    gcValNetworkState, gcValCameraVariable, gcValCameraIsValid, gcValCameraValue,
    gcValCameraFollowEntity3rdVariable, gcLobbyAccountStrings, gcLobbyConfigStrings, gcLobbyFriendStrings,
    gcLobbyGameStrings, gcLobbyMailStrings, gcLobbyScoreboardStrings, gcLobbyScoreboardRowStrings,
    gcLobbyUserStrings, gcValLobbyConnectionStatus, gcValLobbyFriendInfo, gcValLobbyGameInfo, gcValLobbyInfo,
    gcValLobbyMailInfo, gcValLobbyOptions, gcValLobbyScoreboardInfo, gcValLobbyScoreboardRowInfo,
    gcValLobbySessionStatus, gcValLobbyStatus, gcValLobbyUserInfo,
    // The interface values.
    gcValUIChecked, gcValUIPosition, gcValUISize, gcValUIEnabled, gcValUIVisible, gcValUIOpacity,
    gcValUITexCoord, gcValUITextParam, gcValUIVar, gcValUIListInfo,
    // Entity queries, objects, navigation, points, directions, distances, screen and path values.
    gcValEntityConstant, gcValEntityHasAnimation, gcValEntityHasConstants, gcValEntityHasTimeSince,
    gcValEntityHasVariables, gcValEntityIsActive, gcValEntityIsAttacking, gcValEntityIsInFluid,
    gcValEntityIsLocallyControlled, gcValEntityIsValid, gcValEntitySoundFrequency, gcValEntityTimeSince,
    gcValEntityVariable, gcValEntityVelocity, gcValObjectCompare, gcValObjectHasCategory,
    gcValObjectHasRelation, gcValObjectIsValid, gcValNavMeshDirection, gcValPointValue, gcValEntityDirection,
    gcValEntityDistance, gcValEntityPathDirection, gcValEntityPathDistance, gcValEntityScreenValue>;

// Runs a function of the fuzz target from inside a script; a fuzz-only class on an id the registered
// type table leaves free.
class cFuzzRunAction : public gcExpressionT<cFuzzRunAction, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "cFuzzRunAction";
    static constexpr const char* DISPLAY_NAME = "Fuzz Run";
    static constexpr int TYPE_ID = 539;

    explicit cFuzzRunAction(cBase* owner = nullptr) : gcExpressionT(owner) {}
    // Calls the stored function directly, so it runs while the script holding this action is still
    // executing. The result is 1 whatever the function did.
    float Execute() override {
        // No function is set before the first Dispatch or after one has returned; the action then
        // does nothing.
        if (s_pRun) s_pRun(s_pUser);
        return 1.0f;
    }

    // Static, so Dispatch can set the function without looking for the action in the child's
    // event; inline lets several source files include the definition.
    static inline void (*s_pRun)(void*) = nullptr;
    // Handed to s_pRun as it is. Dispatch does not reset it, but it is read only while s_pRun is
    // set.
    static inline void* s_pUser = nullptr;
    struct Record;
};
// No field is listed: the function and its argument are static, so a node has no data of its own
// to store. Version 1 is written and is also the oldest one read.
struct cFuzzRunAction::Record : cRecord<cFuzzRunAction, gcAction, 1, 1> {};

// A state machine of a parent state and its child, whose handler of one message runs the function:
// Dispatch calls it inside a dispatch of that machine in the child state, in the script context of
// the handler's event (a frame and params). The parent handles the message too, with an empty
// script, for the scripts that hand a message on to the parent's handler.
class cFuzzDispatch {
public:
    // The steps depend on each other: the message must exist before a handler copies it, the
    // parent before the child refers to it, and both states with their handlers before the state
    // table is built. m_info gets the machine last, when it is complete.
    cFuzzDispatch() {
        m_pMessages = Make<gcEnumeration>(nullptr);
        // The GUID is set before the manager gets the object. Both GUIDs here are constants, so
        // two dispatchers alive at once would register the same pair twice.
        m_pMessages->SetGUID(cGUID(0xF0A1, 1));
        cManager::Add(m_pMessages);
        // This is the one place where m_message can get its value, so it has to come before the
        // AddHandler calls, which copy it.
        m_pMessages->AddEntry(Make<gcEnumerationEntry>(m_pMessages), m_message);
        m_pMachine = Make<gcStateMachine>(nullptr);
        m_pMachine->SetGUID(cGUID(0xF0A1, 2));
        cManager::Add(m_pMachine);
        // An empty reference marks the top of the chain: this state has no parent of its own.
        gcState* parent = AddState("Parent", gcStateRef());
        // AddState has already given the parent its id, so the reference taken here names a
        // finished entry.
        m_pState = AddState("Child", parent->GetRef());
        AddHandler(parent);
        gcEvent* run = AddHandler(m_pState);
        // The action goes into the child's event alone; the event returned for the parent was
        // dropped above and stays empty.
        run->GetList().Append(Make<cFuzzRunAction>(run));
        // The machine starts in the child, the same state that Dispatch names when it sends the
        // message.
        m_pMachine->m_InitialState = m_pState->GetRef();
        m_pMachine->BuildStateTable();
        m_info.SetStateMachine(m_pMachine);
    }
    // The machine is detached first because m_info is a member and outlives this body; it would
    // otherwise still point at a deleted machine. The machine goes before the enumeration, since
    // its handlers refer to the message in it. Only these two were made without an owner, so only
    // they are deleted by hand.
    ~cFuzzDispatch() {
        m_info.SetStateMachine(nullptr);
        delete m_pMachine;
        delete m_pMessages;
    }
    // A copy would hold the same raw pointers, and both destructors would delete them.
    cFuzzDispatch(const cFuzzDispatch&) = delete;
    cFuzzDispatch& operator=(const cFuzzDispatch&) = delete;
    // The function is called before this returns or not at all, so user may point to a local of
    // the caller. A nested call would clear s_pRun while the outer dispatch is still running.
    void Dispatch(void (*run)(void*), void* user) {
        cFuzzRunAction::s_pRun = run;
        cFuzzRunAction::s_pUser = user;
        // New for each dispatch, so nothing a script stores in its frame or parameters carries
        // over to the next one.
        gcEventParams params;
        gcScriptFrame frame;
        m_info.DispatchMessage(m_pState, m_message, params, frame);
        // Without this, an action executed later outside a dispatch would call the function with
        // an argument that may be gone.
        cFuzzRunAction::s_pRun = nullptr;
    }

private:
    template <class T>
    T* Make(cBase* owner) {
        // The object comes from m_pool and the cast restores its type, which is right because T is
        // the very class created. With a null owner the caller has to see to its deletion.
        return static_cast<T*>(cNewObject<T>(&m_pool, owner));
    }

    // Appends a state to the machine and links it to its parent. The id must equal the state's
    // index in m_States, so states are to be added here and not removed or reordered.
    gcState* AddState(const char* name, const gcStateRef& parent) {
        auto* state = Make<gcState>(m_pMachine);
        state->SetName(name);
        m_pMachine->m_States.Add(state);
        // The size already counts the new state: it is 1 after the first Add, giving Parent id 0,
        // and 2 after the second, giving Child id 1.
        state->m_nId.Set(static_cast<uint32_t>(m_pMachine->m_States.GetSize() - 1));
        state->m_ParentState = parent;
        return state;
    }
    // The state's script handler of the message; its (empty) event.
    gcEvent* AddHandler(gcState* state) {
        // The owners form a chain from state to handler to event, so the caller may fill the
        // returned event but must not delete it.
        auto* handler = Make<gcStateHandler>(state);
        handler->m_Message = m_message;
        // The kind has to match what the handler carries, here a script in m_pScript.
        handler->m_nKind = gcStateHandlerBase::KIND_SCRIPT;
        auto* event = Make<gcEvent>(handler);
        handler->m_pScript.Set(event);
        state->m_Handlers.Add(handler);
        return event;
    }

    // Declared first and so destroyed last: the objects made in it, and m_info, are gone before
    // their memory is.
    cStaticMemPool m_pool{"FuzzDispatch", 0x20000, 0};
    gcEnumeration* m_pMessages = nullptr;
    gcStateMachine* m_pMachine = nullptr;
    // The child state. It was made with the machine as its owner, so the destructor does not
    // delete it.
    gcState* m_pState = nullptr;
    gcEnumerationEntryRef m_message;
    gcStateInfo m_info;
};
