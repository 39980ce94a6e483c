// The seeds of the script actions' target: for each class of the family, in the target's order,
// its index in two bytes, then the record of one object with its operands and lists present (of
// the real classes only: case ranges for values, breaks for list actions, desired entities and
// event parameter blocks for references).

#include <string>

#include "fuzzseeds.h"
#include "worldactionseeds.h"
#include "queryactionseeds.h"
#include "gcgamecore/gcaction/gcdobreak.h"
#include "gcgamecore/gcaction/gcdocamerafollowentity.h"
#include "gcgamecore/gcaction/gcdocameralookfromentitynode.h"
#include "gcgamecore/gcaction/gcdocameralookfrompoint.h"
#include "gcgamecore/gcaction/gcdocameraop.h"
#include "gcgamecore/gcaction/gcdochangestate.h"
#include "gcgamecore/gcaction/gcdoconsoleop.h"
#include "gcgamecore/gcaction/gcdodecalspawn.h"
#include "gcgamecore/gcaction/gcdoentitysendmessage.h"
#include "gcgamecore/gcaction/gcdoevaluation.h"
#include "gcgamecore/gcaction/gcdofunction.h"
#include "gcgamecore/gcaction/gcdoinputop.h"
#include "gcgamecore/gcaction/gcdoloadmap.h"
#include "gcgamecore/gcaction/gcdoloadregionset.h"
#include "gcgamecore/gcaction/gcdolobbyconfiguregame.h"
#include "gcgamecore/gcaction/gcdolobbyfriendop.h"
#include "gcgamecore/gcaction/gcdolobbymailop.h"
#include "gcgamecore/gcaction/gcdolobbyop.h"
#include "gcgamecore/gcaction/gcdolobbyscoreboardop.h"
#include "gcgamecore/gcaction/gcdolobbyuserop.h"
#include "gcgamecore/gcaction/gcdolog.h"
#include "gcgamecore/gcaction/gcdonetworkop.h"
#include "gcgamecore/gcaction/gcdoobjectload.h"
#include "gcgamecore/gcaction/gcdomouseop.h"
#include "gcgamecore/gcaction/gcdoplay2dsound.h"
#include "gcgamecore/gcaction/gcdoplaycinematic.h"
#include "gcgamecore/gcaction/gcdoplaymovie.h"
#include "gcgamecore/gcaction/gcdoplayerassigncontroller.h"
#include "gcgamecore/gcaction/gcdoplayersetavataroffset.h"
#include "gcgamecore/gcaction/gcdoplayersetentity.h"
#include "gcgamecore/gcaction/gcdoplayersetviewport.h"
#include "gcgamecore/gcaction/gcdoplayerwarp.h"
#include "gcgamecore/gcaction/gcdoportalactivate.h"
#include "gcgamecore/gcaction/gcdoreturn.h"
#include "gcgamecore/gcaction/gcdosavegameop.h"
#include "gcgamecore/gcaction/gcdoseteventenumparam.h"
#include "gcgamecore/gcaction/gcdoseteventobject.h"
#include "gcgamecore/gcaction/gcdoseteventobjectarray.h"
#include "gcgamecore/gcaction/gcdosetstringvalue.h"
#include "gcgamecore/gcaction/gcdosetvalue.h"
#include "gcgamecore/gcaction/gcdostatefunction.h"
#include "gcgamecore/gcaction/gcdostateparenthandler.h"
#include "gcgamecore/gcaction/gcdostatstrackingop.h"
#include "gcgamecore/gcaction/gcdoswitch.h"
#include "gcgamecore/gcaction/gcdoswitchcase.h"
#include "gcgamecore/gcaction/gcdotablequery.h"
#include "gcgamecore/gcaction/gcdotimeractivate.h"
#include "gcgamecore/gcaction/gcdotriggeractivate.h"
#include "gcgamecore/gcaction/gcdouieditboxop.h"
#include "gcgamecore/gcaction/gcdouieffect.h"
#include "gcgamecore/gcaction/gcdouifade.h"
#include "gcgamecore/gcaction/gcdouilistop.h"
#include "gcgamecore/gcaction/gcdouisendmessage.h"
#include "gcgamecore/gcaction/gcdouisetfocus.h"
#include "gcgamecore/gcaction/gcdouisetfont.h"
#include "gcgamecore/gcaction/gcdouisetorigin.h"
#include "gcgamecore/gcaction/gcdouisetsprite.h"
#include "gcgamecore/gcaction/gcdouisetstate.h"
#include "gcgamecore/gcaction/gcdouisettext.h"
#include "gcgamecore/gcaction/gcdouisettextcolor.h"
#include "gcgamecore/gcaction/gcdouishowdialog.h"
#include "gcgamecore/gcaction/gcdouiwidgetforeach.h"
#include "gcgamecore/gcaction/gcdouserop.h"
#include "gcgamecore/gcaction/gcdoviewportsetconfig.h"
#include "gcgamecore/gcaction/gcdowhile.h"
#include "gcgamecore/gcaction/gcvalcaserange.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcentity/gcdesiredeventparams.h"

namespace {

// A range whose low bound is a second range with nothing set on it here, so the nesting stops at
// two levels. Each call makes new objects, so no two fields share one. A null owner gives a
// free-standing range, which the range's own seed below needs.
gcValCaseRange* Range(cBase* owner) {
    auto* range = SeedMake<gcValCaseRange>(owner);
    range->m_pLow.Set(SeedMake<gcValCaseRange>(range));
    return range;
}
// Two separate breaks, so the list is written with more than one element. The owner passed is the
// object that holds the list: the case for a case's actions, the switch for its default list.
void TwoBreaks(cBase* owner, gcExpressionList& list) {
    list.Append(SeedMake<gcDoBreak>(owner));
    list.Append(SeedMake<gcDoBreak>(owner));
}
template <class X>
void FillCall(X* call) {
    // Steps by two, so even slots get a value and odd ones stay as they were made: with a
    // MAX_PARAMS of 5, slots 0, 2 and 4 are set and 1 and 3 are not touched.
    for (int i = 0; i < X::MAX_PARAMS; i += 2) call->m_params.SetAt(i, Range(call));
    auto* override = SeedMake<gcDesiredEventParams>(call);
    // The value goes in slot 1, with slot 0 left alone. Its owner is the block, while the block's
    // owner is the call.
    override->m_apParams[1].Set(Range(override));
    call->m_pEventParams.Set(override);
}

}  // namespace

FUZZ_SEEDS(gcgamecore_actions) {
    // Position in the target's class order. Every object handed to add takes the next number, so a
    // class added, dropped or moved here must match the target's list, or the seeds after it
    // select the wrong classes.
    int index = 0;
    // Takes over the object: builds the seed from it and then deletes it, so the caller's pointer
    // is dead after the call and every field must be set before it. The leading index keeps seed
    // names distinct even where two objects share a type.
    auto add = [&](gcExpression* object) {
        // The first byte carries the index and the second is 0, which holds for indices up to 255.
        // gcDoReturn, the third object added, becomes the bytes 2, 0 and then its record body.
        seeds.Add(std::to_string(index) + "_" + object->GetType()->GetTypeName(),
                  Join({uint8_t(index), 0}, ObjectBody(*object)));
        ++index;
        delete object;
    };
    add(SeedMake<gcDoBreak>());
    auto* log = SeedMake<gcDoLog>();
    // The text is appended one character at a time, with the closing zero added by hand as the
    // fourth element.
    for (char c : {'l', 'o', 'g', '\0'}) log->m_text.Add(c);
    log->m_nLevel = gcDoLog::LEVEL_INFO;
    log->m_pParam0.Set(Range(log));
    log->m_pParam2.Set(Range(log));
    add(log);
    auto* ret = SeedMake<gcDoReturn>();
    ret->m_pValue.Set(Range(ret));
    add(ret);
    // Ownership is nested: the switch owns the case, the case owns its condition and breaks, and
    // the default list's breaks belong to the switch. The case is reached through the switch's
    // list and must not be passed to add itself, which would delete it while the switch still
    // refers to it.
    auto* branch = SeedMake<gcDoSwitch>();
    branch->m_pValue.Set(Range(branch));
    auto* first = SeedMake<gcDoSwitchCase>(branch);
    first->m_pCondition0.Set(Range(first));
    TwoBreaks(first, first->m_actions);
    branch->m_cases.Append(first);
    TwoBreaks(branch, branch->m_default);
    add(branch);
    // The class that sat inside the switch, now a top-level object without an owner and with an
    // index of its own, 4. Conditions 0 and 2 are set here, where the nested one had only 0.
    auto* sc = SeedMake<gcDoSwitchCase>();
    sc->m_pCondition0.Set(Range(sc));
    sc->m_pCondition2.Set(Range(sc));
    TwoBreaks(sc, sc->m_actions);
    add(sc);
    auto* loop = SeedMake<gcDoWhile>();
    loop->m_pCondition.Set(Range(loop));
    TwoBreaks(loop, loop->m_actions);
    add(loop);
    // The range that serves as an operand elsewhere is itself a class of the family, at index 6.
    // It gets no owner, because add deletes it as a free object.
    add(Range(nullptr));
    auto* evaluation = SeedMake<gcDoEvaluation>();
    evaluation->m_pCondition.Set(Range(evaluation));
    TwoBreaks(evaluation, evaluation->m_ifActions);
    TwoBreaks(evaluation, evaluation->m_elseActions);
    add(evaluation);
    auto* set = SeedMake<gcDoSetValue>();
    set->m_nOp = gcDoSetValue::OP_DIVIDE;
    set->m_pValue.Set(Range(set));
    add(set);
    // Written just as SeedMake leaves it: no field is set, so the record carries the state the
    // object is made with. The player warp and the text colour, font and origin actions below do
    // the same.
    add(SeedMake<gcDoSetStringValue>());
    auto* function = SeedMake<gcDoFunction>();
    FillCall(function);
    add(function);
    auto* stateFunction = SeedMake<gcDoStateFunction>();
    FillCall(stateFunction);
    add(stateFunction);
    auto* parent = SeedMake<gcDoStateParentHandler>();
    FillCall(parent);
    add(parent);
    // A state change is filled as a call first, then gets its own timer operand and force flag.
    // FillCall touches neither, so their order does not matter, but both must be in place before
    // add.
    auto* change = SeedMake<gcDoChangeState>();
    FillCall(change);
    change->m_pNextTimer.Set(Range(change));
    change->m_bForce = true;
    add(change);
    auto* enumParam = SeedMake<gcDoSetEventEnumParam>();
    // m_entry is held by value, so its selection kind is set in place and no object is made for
    // it. The entity helpers of the player and camera actions below are set the same way.
    enumParam->m_entry.m_Selection.m_nKind = gcDesiredEnumerationEntry::ENUMSEL_FRAMEENTRY2;
    enumParam->m_nIndex = 1;
    add(enumParam);
    auto* object = SeedMake<gcDoSetEventObject>();
    object->m_nIndex = 5;
    object->m_pObject.Set(SeedMake<gcDesiredEntity>(object));
    add(object);
    auto* array = SeedMake<gcDoSetEventObjectArray>();
    array->m_nIndex = 2;
    // Two SeedMake calls, so the array holds two distinct entities, both owned by the action.
    array->m_objects.Add(SeedMake<gcDesiredEntity>(array));
    array->m_objects.Add(SeedMake<gcDesiredEntity>(array));
    array->m_pIndex.Set(Range(array));
    add(array);
    auto* timer = SeedMake<gcDoTimerActivate>();
    timer->m_bReset = true;
    add(timer);
    auto* query = SeedMake<gcDoTableQuery>();
    // One sort column and one direction, which keeps the two lists the same length.
    query->m_sortColumns.Add(Range(query));
    query->m_sortDirections.Add(Range(query));
    // The filter event is a member inside the query, not a pointer, so its address serves as the
    // break's owner: the break belongs to the event and only through it to the query. The region
    // set's two events and the fade's completed event follow the same pattern.
    query->m_filterEvent.GetList().Append(SeedMake<gcDoBreak>(&query->m_filterEvent));
    add(query);
    auto* trigger = SeedMake<gcDoTriggerActivate>();
    trigger->m_bActivate = false;
    add(trigger);
    auto* loadMap = SeedMake<gcDoLoadMap>();
    loadMap->m_nOperation = gcDoLoadMap::OP_RELOAD_MAP;
    loadMap->m_bLoadingScreenByIndex = true;
    loadMap->m_mapIndex.Set(Range(loadMap));
    loadMap->m_regionSetGroup.Set(Range(loadMap));
    loadMap->m_regionSet.Set(Range(loadMap));
    add(loadMap);
    auto* regionSet = SeedMake<gcDoLoadRegionSet>();
    regionSet->m_bByIndex = true;
    regionSet->m_group.Set(Range(regionSet));
    regionSet->m_preLoad.GetList().Append(SeedMake<gcDoBreak>(&regionSet->m_preLoad));
    regionSet->m_postLoad.GetList().Append(SeedMake<gcDoBreak>(&regionSet->m_postLoad));
    add(regionSet);
    auto* sound = SeedMake<gcDoPlay2dSound>();
    sound->m_fadeTime.Set(Range(sound));
    sound->m_pitch.Set(Range(sound));
    add(sound);
    auto* decal = SeedMake<gcDoDecalSpawn>();
    decal->m_bRandomRotation = false;
    decal->m_pRotation.Set(Range(decal));
    add(decal);
    auto* portal = SeedMake<gcDoPortalActivate>();
    portal->m_bActivate = false;
    add(portal);
    auto* cinematic = SeedMake<gcDoPlayCinematic>();
    cinematic->m_nOperation = gcDoPlayCinematic::OP_PLAY_STREAMED_BY_INDEX;
    cinematic->m_params.SetAt(0, Range(cinematic));
    cinematic->m_group.Set(Range(cinematic));
    cinematic->m_index.Set(Range(cinematic));
    add(cinematic);
    auto* movie = SeedMake<gcDoPlayMovie>();
    movie->m_movieName = cName("Intro");
    movie->m_nCinematicKind = gcDoPlayMovie::KIND_STREAMED_BY_INDEX;
    movie->m_cinematicValue.Set(Range(movie));
    movie->m_group.Set(Range(movie));
    movie->m_index.Set(Range(movie));
    movie->m_skipDelay.Set(Range(movie));
    add(movie);
    auto* assign = SeedMake<gcDoPlayerAssignController>();
    assign->m_nOperation = gcDoPlayerAssignController::OP_ASSIGN;
    assign->m_valueA.Set(Range(assign));
    assign->m_valueB.Set(Range(assign));
    add(assign);
    auto* offset = SeedMake<gcDoPlayerSetAvatarOffset>();
    offset->m_player.Set(Range(offset));
    offset->m_offsetX.Set(Range(offset));
    offset->m_offsetZ.Set(Range(offset));
    add(offset);
    auto* avatar = SeedMake<gcDoPlayerSetEntity>();
    avatar->m_player.Set(Range(avatar));
    avatar->m_entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_PARTICIPANT3;
    add(avatar);
    auto* viewport = SeedMake<gcDoPlayerSetViewport>();
    viewport->m_player.Set(Range(viewport));
    viewport->m_viewport.Set(Range(viewport));
    add(viewport);
    add(SeedMake<gcDoPlayerWarp>());
    auto* message = SeedMake<gcDoEntitySendMessage>();
    // FillCall fits here too, since the class has the same parameter and event fields. The level
    // and delivery set after it do not disturb what it filled.
    FillCall(message);
    message->m_nLevel = gcDoEntitySendMessage::LEVEL_LOW_HIGH;
    message->m_nDelivery = gcDoEntitySendMessage::DELIVERY_POST_NET;
    add(message);
    auto* follow = SeedMake<gcDoCameraFollowEntity>();
    follow->m_blendTime.Set(Range(follow));
    follow->m_nFollowKind = gcDoCameraFollowEntity::FOLLOW_CHASE;
    add(follow);
    auto* node = SeedMake<gcDoCameraLookFromEntityNode>();
    node->m_blendTime.Set(Range(node));
    node->m_nodeName = cName("Head");
    node->m_nodeIndex.Set(Range(node));
    node->m_bNodeFlag = true;
    add(node);
    auto* point = SeedMake<gcDoCameraLookFromPoint>();
    point->m_target.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_INITIATOR;
    add(point);
    auto* op = SeedMake<gcDoCameraOp>();
    op->m_nOperation = gcDoCameraOp::OP_START_EFFECT;
    op->m_valueA.Set(Range(op));
    op->m_valueB.Set(Range(op));
    add(op);
    // The operation actions, each with every value present.
    auto* save = SeedMake<gcDoSaveGameOp>();
    save->m_nOperation = 6;
    // The fields are gathered as pointers because the loop must fill the members themselves;
    // copies would leave the object unchanged. Range runs once per field, so each value gets its
    // own range. The loops of this form below work alike.
    for (gcValueRef* value : {&save->m_valueA, &save->m_valueB, &save->m_valueC, &save->m_valueD})
        value->Set(Range(save));
    add(save);
    auto* load = SeedMake<gcDoObjectLoad>();
    for (gcValueRef* value : {&load->m_group, &load->m_row, &load->m_column}) value->Set(Range(load));
    add(load);
    auto* lobby = SeedMake<gcDoLobbyOp>();
    lobby->m_nOperation = 5;
    lobby->m_valueA.Set(Range(lobby));
    lobby->m_valueB.Set(Range(lobby));
    add(lobby);
    auto* game = SeedMake<gcDoLobbyConfigureGame>();
    game->m_value.Set(Range(game));
    add(game);
    auto* friendOp = SeedMake<gcDoLobbyFriendOp>();
    friendOp->m_index.Set(Range(friendOp));
    add(friendOp);
    auto* mail = SeedMake<gcDoLobbyMailOp>();
    mail->m_nOperation = 3;
    mail->m_index.Set(Range(mail));
    add(mail);
    auto* board = SeedMake<gcDoLobbyScoreboardOp>();
    board->m_nOperation = 4;
    for (gcValueRef* value : {&board->m_scoreboard, &board->m_second, &board->m_valueX, &board->m_valueY})
        value->Set(Range(board));
    add(board);
    auto* user = SeedMake<gcDoLobbyUserOp>();
    user->m_index.Set(Range(user));
    add(user);
    auto* network = SeedMake<gcDoNetworkOp>();
    network->m_nOperation = 14;
    network->m_value.Set(Range(network));
    add(network);
    auto* console = SeedMake<gcDoConsoleOp>();
    console->m_nOperation = 38;
    for (gcValueRef* value : {&console->m_value0, &console->m_value1, &console->m_value2, &console->m_value3})
        value->Set(Range(console));
    add(console);
    auto* stats = SeedMake<gcDoStatsTrackingOp>();
    stats->m_nOperation = 7;
    stats->m_value0.Set(Range(stats));
    stats->m_value1.Set(Range(stats));
    add(stats);
    auto* input = SeedMake<gcDoInputOp>();
    input->m_nControllerSource = gcDoInputOp::SOURCE_VALUE;
    input->m_nOperation = gcDoInputOp::OP_POINTER_MODE;
    input->m_controller.Set(Range(input));
    input->m_value1.Set(Range(input));
    input->m_value2.Set(Range(input));
    add(input);
    auto* mouse = SeedMake<gcDoMouseOp>();
    mouse->m_nOperation = gcDoMouseOp::OP_SET_CURSOR;
    add(mouse);
    auto* userOp = SeedMake<gcDoUserOp>();
    userOp->m_value.Set(Range(userOp));
    add(userOp);
    auto* viewportConfig = SeedMake<gcDoViewportSetConfig>();
    viewportConfig->m_nOperation = gcDoViewportSetConfig::OP_ORTHO_ON;
    viewportConfig->m_viewport.Set(Range(viewportConfig));
    add(viewportConfig);
    auto* show = SeedMake<gcDoUIShowDialog>();
    // Or-ed in, so the flags the object is made with are kept and the transition bit is added to
    // them.
    show->m_nFlags |= gcDoUIShowDialog::FLAG_TRANSITION;
    show->m_nTransition = gcDoUIShowDialog::TRANSITION_MOVE;
    show->m_transitionTime.Set(Range(show));
    show->m_param1.Set(Range(show));
    show->m_pParticipantA.Set(SeedMake<gcDesiredEntity>(show));
    show->m_pParticipantB.Set(SeedMake<gcDesiredEntity>(show));
    show->m_bStoreResult = true;
    // This event is held by pointer, so it is made as an object of its own with the dialog action
    // as owner, filled and then set, unlike the query's filter event, which already exists inside
    // its action.
    auto* shown = SeedMake<gcEvent>(show);
    shown->GetList().Append(SeedMake<gcDoBreak>(shown));
    show->m_pOnShown.Set(shown);
    add(show);
    add(SeedMake<gcDoUISetTextColor>());
    add(SeedMake<gcDoUISetFont>());
    add(SeedMake<gcDoUISetOrigin>());
    auto* sprite = SeedMake<gcDoUISetSprite>();
    sprite->m_value.Set(Range(sprite));
    add(sprite);
    auto* state = SeedMake<gcDoUISetState>();
    state->m_nMask = 0xFF;
    for (gcValueRef* value : {&state->m_x, &state->m_y, &state->m_width, &state->m_height, &state->m_opacity,
                              &state->m_enabled, &state->m_visible})
        value->Set(Range(state));
    add(state);
    auto* effect = SeedMake<gcDoUIEffect>();
    effect->m_nOperation = gcDoUIEffect::OP_TO_END;
    add(effect);
    auto* focus = SeedMake<gcDoUISetFocus>();
    focus->m_bRaise = true;
    add(focus);
    auto* list = SeedMake<gcDoUIListOp>();
    list->m_value.Set(Range(list));
    add(list);
    auto* edit = SeedMake<gcDoUIEditBoxOp>();
    edit->m_nOperation = gcDoUIEditBoxOp::OP_MOVE_CURSOR;
    edit->m_value.Set(Range(edit));
    add(edit);
    auto* forEach = SeedMake<gcDoUIWidgetForEach>();
    TwoBreaks(forEach, forEach->m_body);
    add(forEach);
    auto* text = SeedMake<gcDoUISetText>();
    // The table source is paired with a string table object owned by the action; the number
    // operand is filled as well, whatever the source.
    text->m_nSource = gcDoUISetText::SOURCE_TABLE;
    text->m_pStringTable.Set(SeedMake<gcDesiredStringTable>(text));
    text->m_number.Set(Range(text));
    add(text);
    auto* fade = SeedMake<gcDoUIFade>();
    fade->m_time.Set(Range(fade));
    fade->m_amount.Set(Range(fade));
    fade->m_completed.GetList().Append(SeedMake<gcDoBreak>(&fade->m_completed));
    fade->m_pParticipant.Set(SeedMake<gcDesiredEntity>(fade));
    fade->m_params.SetAt(0, Range(fade));
    add(fade);
    auto* send = SeedMake<gcDoUISendMessage>();
    // The same even-slot fill as in FillCall, but the event parameter block set after it gets no
    // value, so this record holds a block just as it was made.
    for (int i = 0; i < gcDoUISendMessage::MAX_PARAMS; i += 2) send->m_params.SetAt(i, Range(send));
    send->m_pEventParams.Set(SeedMake<gcDesiredEventParams>(send));
    add(send);
    // The numbering runs on: 66 objects were added above, with indices 0 to 65, so the first world
    // action gets 66 and the query actions follow the last world one. Swapping the two loops would
    // renumber both groups. The lists must hand over separately allocated objects, since add
    // deletes each one.
    for (gcExpression* object : WorldActionSeeds()) add(object);
    // These take the highest indices, so the last of them must stay at 255 or below to fit the
    // seed's single index byte.
    for (gcExpression* object : QueryActionSeeds()) add(object);
}
