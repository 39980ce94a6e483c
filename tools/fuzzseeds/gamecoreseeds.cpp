// The seeds of the game core's fuzz targets: script records (events, enumerations, message handlers,
// desired entries) and game data (string tables, table templates), each written by its class's Write.
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>

#include "ccore/cbitstream.h"
#include "ccore/cfilesystem.h"
#include "ccore/cmanager.h"
#include "ccore/cnamed.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cwriteblock.h"
#include "eengine/esave/ememcardplatform.h"
#include "fuzz/fuzzcinematics.h"
#include "fuzz/fuzzgamecoreobjects.h"
#include "fuzz/fuzzplayers.h"
#include "fuzz/fuzzsaves.h"
#include "fuzz/fuzzvalues.h"
#include "fuzzseeds.h"
#include "gcgamecore/gcaction/gcdolog.h"
#include "gcgamecore/gcentity/gcdesiredcamera.h"
#include "gcgamecore/gcentity/gcdesiredentitytemplate.h"
#include "gcgamecore/gcentity/gcdesiredeventparams.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "gcgamecore/gcgame/gcgamesettings.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcmsgackplayerstate.h"
#include "gcgamecore/gcgame/gcmsgassignplayerid.h"
#include "gcgamecore/gcgame/gcmsgloadregions.h"
#include "gcgamecore/gcgame/gcmsgplaycinematic.h"
#include "gcgamecore/gcgame/gcmsgrequestloadedstate.h"
#include "gcgamecore/gcgame/gcmsgrequestplayerid.h"
#include "gcgamecore/gcgame/gcmsgupdategamestate.h"
#include "gcgamecore/gcgame/gcmsgupdatemapstate.h"
#include "gcgamecore/gcgame/gcmsgupdateplayerstate.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gcprofile.h"
#include "gcgamecore/gcgame/gcregion.h"
#include "gcgamecore/gcgame/gcregionset.h"
#include "gcgamecore/gcgame/gcregionsetgroup.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"
#include "gcgamecore/gcscript/gcdesiredstring.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcenumerationentry.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gcfloatset.h"
#include "gcgamecore/gcscript/gcmessagehandler.h"
#include "gcgamecore/gcscript/gcstring.h"
#include "gcgamecore/gcscript/gcstringset.h"
#include "gcgamecore/gcscript/gcstringtable.h"
#include "gcgamecore/gcscript/gctablecolumnbyte.h"
#include "gcgamecore/gcscript/gctablecolumnfloat.h"
#include "gcgamecore/gcscript/gctablecolumnguid.h"
#include "gcgamecore/gcscript/gctablecolumnshort.h"
#include "gcgamecore/gcscript/gctablecolumnstringbuffer.h"
#include "gcgamecore/gcscript/gctablecolumnstringtable.h"
#include "gcgamecore/gcscript/gctabletemplate.h"
#include "gcgamecore/gcui/gcdesireduidialog.h"
#include "gcgamecore/gcui/gcdesireduiwidget.h"

#if !defined(KG_FINAL)
namespace {

gcEnumeration* MakeEnumeration(int n, bool numeric) {
    gcEnumeration* names = SeedMake<gcEnumeration>();
    names->SetName(numeric ? "Numbers" : "Names");
    for (int i = 0; i < n; ++i) {
        gcEnumerationEntry* entry = SeedMake<gcEnumerationEntry>(names);
        entry->SetName(("Entry" + std::to_string(i)).c_str());
        entry->m_bReplicated = uint8_t(i & 1);
        gcEnumerationEntryRef ref;
        names->AddEntry(entry, ref);
    }
    if (numeric) names->SetNumeric(true);
    return names;
}

}  // namespace

// The first byte chooses the reader: 0 an event, 1 an enumeration, 2 a message handler, 3 a desired
// entry.
FUZZ_SEEDS(gcgamecore_script) {
    gcEvent* event = SeedMake<gcEvent>();
    event->GetList().Append(SeedMake<gcDoLog>(event));
    event->GetList().Append(SeedMake<gcDoLog>(event));
    seeds.Add("event", Join({0}, ObjectBody(*event)));
    for (int n : {1, 4}) {
        gcEnumeration* names = MakeEnumeration(n, n == 4);
        seeds.Add("enumeration_" + std::to_string(n), Join({1}, ObjectBody(*names)));
        delete names;
    }
    gcMessageHandler* handler = SeedMake<gcMessageHandler>();
    gcEvent* script = SeedMake<gcEvent>(handler);
    script->GetList().Append(SeedMake<gcDoLog>(script));
    handler->m_pScript.Set(script);
    seeds.Add("handler", Join({2}, ObjectBody(*handler)));
    gcDesiredEnumerationEntry* desired = SeedMake<gcDesiredEnumerationEntry>();
    desired->m_Selection.m_nKind = gcDesiredEnumerationEntry::ENUMSEL_INITIATOR;
    desired->m_Selection.m_nBound = gcDesiredEnumerationEntry::BOUND_LAST;
    seeds.Add("desired", Join({3}, ObjectBody(*desired)));
    delete desired;
    delete handler;
    delete event;
}

// The first byte chooses the reader (0-6 a class, 7 the older string record); bytes 1-3 fill the
// script's slots, bytes 4-8 its temporary values, then the record.
FUZZ_SEEDS(gcgamecore_desired) {
    // Slots: an entity, a widget, a table and nothing in turn; the second byte's low bits are also
    // the version an older string record is read against (2).
    const cSeedBytes head = {0x3A, 0xE4, 0x06, 4, 0xFC, 12, 0x80, 0x7F};
    auto add = [&](const char* name, uint8_t kind, const cSeedBytes& body) {
        cSeedBytes bytes = {kind};
        bytes.insert(bytes.end(), head.begin(), head.end());
        seeds.Add(name, Join(bytes, body));
    };
    gcDesiredEntity* entity = SeedMake<gcDesiredEntity>();
    entity->m_Helper = {gcDesiredEntityHelper::KIND_PLAYERTEMP1, 1, 2, {}};
    entity->m_Relation.m_Selection.m_nKind = gcDesiredEnumerationEntry::ENUMSEL_FRAMEENTRY1;
    add("entity", 0, ObjectBody(*entity));
    gcDesiredEntityTemplate* entityTemplate = SeedMake<gcDesiredEntityTemplate>();
    entityTemplate->m_pEntity.Set(SeedMake<gcDesiredEntity>(entityTemplate));
    add("template", 1, ObjectBody(*entityTemplate));
    gcDesiredCamera* camera = SeedMake<gcDesiredCamera>();
    add("camera", 2, ObjectBody(*camera));
    gcDesiredString* string = SeedMake<gcDesiredString>();
    string->m_Helper.m_nKind = 6;
    add("string", 3, ObjectBody(*string));
    gcDesiredUIDialog* dialog = SeedMake<gcDesiredUIDialog>();
    dialog->m_Helper.m_nKind = 1;
    add("dialog", 4, ObjectBody(*dialog));
    gcDesiredUIWidget* widget = SeedMake<gcDesiredUIWidget>();
    widget->m_Helper.m_nKind = gcDesiredUIWidgetHelper::KIND_FOCUSED;
    add("widget", 5, ObjectBody(*widget));
    gcDesiredEventParams* params = SeedMake<gcDesiredEventParams>();
    params->m_apParticipants[1].Set(SeedMake<gcDesiredEntity>(params));
    params->m_apEntries[0].Set(SeedMake<gcDesiredEnumerationEntry>(params));
    add("eventparams", 6, ObjectBody(*params));
    // The older string record: a reference and an offset block inside the value's block; and the
    // current one, the desired string's record inside it.
    const cSeedBytes compat = WrittenFile([](cFile& file) {
        cWriteBlock block(file, 1);
        block << gcStringRef();
        cWriteBlock offset(file, 1);
        offset << int32_t(-1);
        offset.End();
        block.End();
    });
    add("compat_old", 7, cSeedBytes(compat.begin() + 8, compat.end()));
    const cSeedBytes current = WrittenFile([string](cFile& file) {
        cWriteBlock block(file, 2);
        string->Write(file);
        block.End();
    });
    add("compat_current", 7, cSeedBytes(current.begin() + 8, current.end()));
    for (cBase* object :
         std::initializer_list<cBase*>{entity, entityTemplate, camera, string, dialog, widget, params})
        delete object;
}

namespace {

// A table with a column of each kind, in the bit-stream reader's order: byte, string buffer,
// float, short, GUID, string table (of the strings).
gcTableTemplate* EveryColumnTable(gcEnumeration* names, gcStringTable* strings, int rows) {
    gcTableTemplate* table = SeedMake<gcTableTemplate>();
    table->SetName("Columns");
    table->m_hColumnNames = names;
    table->Initialize(&SeedPool(), false);
    table->SetColumn(0, SeedMake<gcTableColumnByte>(table));
    gcTableColumnStringBuffer* buffers = SeedMake<gcTableColumnStringBuffer>(table);
    buffers->m_nMaxLength = 6;
    table->SetColumn(1, buffers);
    table->SetColumn(2, SeedMake<gcTableColumnFloat>(table));
    table->SetColumn(3, SeedMake<gcTableColumnShort>(table));
    table->SetColumn(4, SeedMake<gcTableColumnGUID>(table));
    gcTableColumnStringTable* texts = SeedMake<gcTableColumnStringTable>(table);
    texts->m_hStringTable = strings;
    table->SetColumn(5, texts);
    table->SetNumRows(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 4; ++c)
            if (gcTableColumn* column = table->GetColumn(c)) column->SetFloat(r, float(r * 5 + c));
    if (rows > 1) table->GetColumn(1)->SetText(1, u"row", false);
    return table;
}

// The record of a table with a column of each kind (1), and the bit-stream form of such tables of
// none and of three rows (2, the row count in the first byte's upper bits).
void AddEveryColumnSeeds(cSeedFolder& seeds) {
    gcEnumeration* names = MakeEnumeration(6, false);
    names->SetGUID(cGUID(0xF022, 2));
    cManager::Add(names);
    gcStringTable* strings = SeedMake<gcStringTable>();
    strings->SetName("Texts");
    strings->SetGUID(cGUID(0xF022, 3));
    cManager::Add(strings);
    strings->SetNumStrings(3);
    strings->SetString(1, u"Second");
    strings->AssignStringHandles();
    gcTableTemplate* record = EveryColumnTable(names, strings, 3);
    seeds.Add("tabletemplate_every_column", Join({1}, ObjectBody(*record)));
    delete record;
    for (int rows : {0, 3}) {
        gcTableTemplate* table = EveryColumnTable(names, strings, rows);
        cSeedBytes bytes(4096);
        cBitStreamWriter writer(bytes.data(), static_cast<int>(bytes.size()));
        table->WriteBits(writer);
        bytes.resize(static_cast<size_t>(writer.GetNumBytes()));
        seeds.Add("tablebits_" + std::to_string(rows), Join({uint8_t(2 + 4 * rows)}, bytes));
        delete table;
    }
    delete strings;
    delete names;
}

}  // namespace

// The first byte chooses the reader: 0 a string table, 1 a table template, 2 a table's bit stream (3, a
// state machine, has seeds of its own).
FUZZ_SEEDS(gcgamecore_gamedata) {
    gcStringTable* strings = SeedMake<gcStringTable>();
    strings->SetName("Strings");
    strings->SetNumStrings(4);
    strings->SetString(0, u"Hello");
    strings->SetString(2, u"A longer text of the table");
    strings->SetString(3, u"\u00e9t\u00e9");
    strings->AssignStringHandles();
    seeds.Add("stringtable", Join({0}, ObjectBody(*strings)));
    delete strings;

    gcTableTemplate* table = SeedMake<gcTableTemplate>();
    table->SetName("Table");
    // Handles resolve only to objects in the handle table.
    gcEnumeration* names = MakeEnumeration(3, false);
    names->SetGUID(cGUID(0xF022, 1));
    cManager::Add(names);
    table->m_hColumnNames = names;
    table->Initialize(&SeedPool(), false);
    table->SetColumn(0, SeedMake<gcTableColumnByte>(table));
    gcTableColumnStringBuffer* buffers = SeedMake<gcTableColumnStringBuffer>(table);
    buffers->m_nMaxLength = 8;
    table->SetColumn(1, buffers);
    table->SetColumn(2, SeedMake<gcTableColumnFloat>(table));
    table->SetNumRows(3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < table->GetNumColumns(); ++c)
            if (gcTableColumn* column = table->GetColumn(c)) column->SetFloat(r, float(r * 3 + c));
    if (gcTableColumn* column = table->GetColumn(1)) column->SetText(1, u"row one", false);
    seeds.Add("tabletemplate", Join({1}, ObjectBody(*table)));
    delete table;
    delete names;
    AddEveryColumnSeeds(seeds);
}
// The first byte picks the class (fuzzgamecoreobjects.h); each is written as made, named where it
// has a name.
FUZZ_SEEDS(gcgamecore_objects) { AddEachKindAsMade<cFuzzGameCoreKinds>(seeds); }

// The string values and the values over tables, strings and settings, as the value family's
// table fills them.
template <class T, class Number>
void FillStringSeed(T& value, Number number) {
    auto text = [&value] { return SeedMake<gcEventString>(&value); };
    if constexpr (std::is_same_v<T, gcFormatString>) {
        value.m_Values.Add(number(1.0f));
        value.m_Values.Add(nullptr);
        value.m_Strings.Add(text());
    } else if constexpr (std::is_same_v<T, gcGameStrings>) {
        value.m_nOption = gcGameStrings::OPTION_BUILD_INFO;
    } else if constexpr (std::is_same_v<T, gcLanguageStrings>) {
        value.m_pLanguage.Set(number(3.0f));
    } else if constexpr (std::is_same_v<T, gcNetworkConfigStrings>) {
        value.m_nOption = gcNetworkConfigStrings::OPTION_SIGN_IN;
        value.m_pIndex.Set(number(0.0f));
    } else if constexpr (std::is_same_v<T, gcProfileString>) {
        value.m_pProfile.Set(number(1.0f));
        value.m_nOption = gcProfileString::OPTION_SETTING;
    } else if constexpr (std::is_same_v<T, gcStatsTrackingStrings>) {
        value.m_nSide = 1;
        value.m_pRequestId.Set(number(2.0f));
        value.m_pPath.Set(text());
    } else if constexpr (std::is_same_v<T, gcStringTableValue>) {
        auto* offset = SeedMake<gcValNumber>(&value.m_String);
        offset->m_fValue = 1.0f;
        value.m_String.m_pOffset.Set(offset);
    } else if constexpr (std::is_same_v<T, gcTableString> || std::is_same_v<T, gcValTableEntry>) {
        value.m_pRow.Set(number(1.0f));
        value.m_pColumn.Set(number(2.0f));
    } else if constexpr (std::is_same_v<T, gcUIControlString>) {
        value.m_Widget.m_nKind = gcDesiredUIWidgetHelper::KIND_FOCUSED;
        value.m_nTarget = gcUIControlString::TARGET_PARAM;
        value.m_nParam = 2;
    } else if constexpr (std::is_same_v<T, gcUserStrings>) {
        value.m_pUser.Set(number(1.0f));
        value.m_nOption = 1;
    } else if constexpr (std::is_same_v<T, gcPlayerStrings>) {
        value.m_pNumber.Set(number(1.0f));
        value.m_nOption = 1;
    } else if constexpr (std::is_same_v<T, gcValTableInfo>) {
        value.m_nQuery = gcValTableInfo::QUERY_ROWS;
        value.m_pIndex.Set(number(1.0f));
    } else if constexpr (std::is_same_v<T, gcValStringCompare>) {
        value.m_pFirst.Set(SeedMake<gcGameStrings>(&value));
        value.m_pSecond.Set(text());
        value.m_bIgnoreCase = false;
        value.m_bTestEquality = false;
    } else if constexpr (std::is_same_v<T, gcValStatsTracking>) {
        value.m_nQuery = 7;
        value.m_pRequestId.Set(number(1.0f));
        value.m_pField.Set(text());
    } else if constexpr (std::is_same_v<T, gcValGameSetting>) {
        value.m_nSetting = gcValGameSetting::SETTING_VOLUME_GROUP0;
        value.m_pPlayer.Set(number(2.0f));
        value.m_nFader = 1;
    } else if constexpr (std::is_same_v<T, gcValSaveGame>) {
        value.m_nQuery = gcValSaveGame::QUERY_PROFILE_VALUE;
        value.m_pIndex.Set(number(1.0f));
        value.m_pSecondIndex.Set(number(2.0f));
        value.m_pName.Set(text());
    } else if constexpr (std::is_same_v<T, gcValMapLoading>) {
        value.m_nQuery = gcValMapLoading::QUERY_LOADING_REGIONS;
        value.m_bInitial = true;
    } else if constexpr (std::is_same_v<T, gcValCinematicInfo>) {
        value.m_nQuery = gcValCinematicInfo::QUERY_HAS_CINEMATIC;
        value.m_pFirst.Set(number(1.0f));
        value.m_pSecond.Set(number(2.0f));
    }
}

// The device, camera and lobby values with their operands present.
template <class N>
void FillDeviceLobbySeed(gcValNetworkState& value, N number) {
    value.m_nQuery = gcValNetworkState::QUERY_ADDRESS_VALID;
    value.m_pArgument.Set(number(3.0f));
}
template <class N>
void FillDeviceLobbySeed(gcValCameraVariable& value, N) {
    value.m_Camera.m_nCamera = 1;
    value.m_nVariable = 12;
}
template <class T, class N>
requires(std::is_same_v<T, gcLobbyAccountStrings> || std::is_same_v<T, gcLobbyFriendStrings> ||
         std::is_same_v<T, gcLobbyGameStrings> || std::is_same_v<T, gcLobbyMailStrings> ||
         std::is_same_v<T, gcLobbyUserStrings> || std::is_same_v<T, gcValLobbyFriendInfo> ||
         std::is_same_v<T, gcValLobbyGameInfo> || std::is_same_v<T, gcValLobbyMailInfo> ||
         std::is_same_v<T, gcValLobbyUserInfo>) void FillDeviceLobbySeed(T& value, N number) {
    value.m_nOption = 1;
    value.m_pIndex.Set(number(1.0f));
}
template <class N>
void FillDeviceLobbySeed(gcLobbyScoreboardStrings& value, N number) {
    value.m_pScoreboard.Set(number(7.0f));
    value.m_pRow.Set(number(2.0f));
    value.m_pName.Set(SeedMake<gcEventString>(&value));
}
template <class N>
void FillDeviceLobbySeed(gcLobbyScoreboardRowStrings& value, N number) {
    value.m_pRow.Set(number(2.0f));
}
template <class N>
void FillDeviceLobbySeed(gcValLobbyScoreboardInfo& value, N number) {
    value.m_nOption = gcValLobbyScoreboardInfo::OPTION_COLUMN;
    value.m_pScoreboard.Set(number(7.0f));
    value.m_pRow.Set(number(2.0f));
    value.m_pSecond.Set(number(4.0f));
    value.m_pColumn.Set(number(3.0f));
    value.m_pName.Set(SeedMake<gcEventString>(&value));
    value.m_pColumnName.Set(SeedMake<gcEventString>(&value));
}
template <class N>
void FillDeviceLobbySeed(gcValLobbyScoreboardRowInfo& value, N number) {
    value.m_nOption = gcValLobbyScoreboardRowInfo::OPTION_COLUMN;
    value.m_pRow.Set(number(2.0f));
    value.m_pColumn.Set(number(3.0f));
    value.m_pColumnName.Set(SeedMake<gcEventString>(&value));
}

// The entity, object, navigation and point values: participant 3 selected, flags set, operands and
// object selections present.
template <class T, class N>
void FillEntityValueSeed(T& value, N number) {
    if constexpr (requires { value.m_Entity; })
        value.m_Entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_PARTICIPANT3;
    auto selection = [&value] {
        gcDesiredEntity* entity = SeedMake<gcDesiredEntity>(&value);
        entity->m_Helper.m_nKind = gcDesiredEntityHelper::KIND_INITIATOR;
        return entity;
    };
    if constexpr (std::is_same_v<T, gcValEntitySoundFrequency>) {
        value.m_Channel.Set(number(1.0f));
        value.m_bVolume = true;
    } else if constexpr (std::is_same_v<T, gcValEntityIsAttacking>) {
        value.m_nFlags = gcValEntityIsAttacking::FLAG_PARTIAL_BODY;
    } else if constexpr (std::is_same_v<T, gcValEntityIsValid>) {
        value.m_bCheckTemplate = true;
    } else if constexpr (std::is_same_v<T, gcValEntityVelocity>) {
        value.m_nOutput = 3;
    } else if constexpr (std::is_same_v<T, gcValObjectCompare>) {
        value.m_pFirst.Set(selection());
        value.m_pSecond.Set(selection());
    } else if constexpr (std::is_same_v<T, gcValObjectHasCategory> ||
                         std::is_same_v<T, gcValObjectHasRelation> || std::is_same_v<T, gcValObjectIsValid>) {
        value.m_pObject.Set(selection());
    } else if constexpr (std::is_same_v<T, gcValNavMeshDirection>) {
        value.m_pTarget.Set(selection());
        value.m_nFlags =
            gcValNavMeshDirection::FLAG_STORE_DISTANCE | gcValNavMeshDirection::FLAG_SAVE_DESTINATION;
        value.m_nTempIndex = 3;
    } else if constexpr (std::is_same_v<T, gcValPointValue>) {
        value.m_nSource = gcValPointValue::SOURCE_EVENT_LOCATION;
        value.m_nOutput = 2;
    } else if constexpr (std::is_same_v<T, gcValEntityDirection>) {
        value.m_Source.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_INITIATOR;
        value.m_nTarget = gcValEntityDirection::TARGET_ENTITY;
        value.m_nOffset = gcValEntityDirection::OFFSET_CIRCLE;
        value.m_bLead = 1;
        value.m_Speed.Set(number(5.0f));
        value.m_GravityScale.Set(number(1.0f));
        value.m_SourceIndex.Set(number(2.0f));
    } else if constexpr (std::is_same_v<T, gcValEntityDistance>) {
        value.m_nTarget = gcValEntityDistance::TARGET_NAV_HEIGHT;
        value.m_SourceIndex.Set(number(1.0f));
    } else if constexpr (std::is_same_v<T, gcValEntityPathDistance>) {
        value.m_nParamSource = gcValEntityPathDistance::PARAM_VALUE;
        value.m_Param.Set(number(1.5f));
    } else if constexpr (std::is_same_v<T, gcValEntityScreenValue>) {
        value.m_nOutput = gcValEntityScreenValue::OUTPUT_ON_SCREEN;
        value.m_Speed.Set(number(1.0f));
        value.m_HeightOffset.Set(number(0.5f));
    }
}

// Every field of a value class away from its default and its operands present, as the value
// family's table fills them (handles stay null: the seeds have no game to name objects in).
template <class T>
void FillValueSeed(T& value) {
    auto number = [&value](float x) {
        gcValNumber* n = SeedMake<gcValNumber>(&value);
        n->m_fValue = x;
        return n;
    };
    if constexpr (std::is_same_v<T, gcValNumber>) {
        value.m_fValue = 1.5f;
    } else if constexpr (std::is_same_v<T, gcValUnaryOp>) {
        value.m_nOperation = gcValUnaryOp::OP_ABS;
        value.m_pOperand.Set(number(-2.0f));
    } else if constexpr (std::is_same_v<T, gcValBinaryOp>) {
        value.m_nOperation = gcValBinaryOp::OP_DIVIDE;
        value.m_pOperand0.Set(number(1.0f));
        value.m_pOperand1.Set(number(2.0f));
    } else if constexpr (std::is_same_v<T, gcValTrinaryOp>) {
        value.m_nBoundFlags = 3;
        value.m_nOperation = gcValTrinaryOp::OP_INRANGE;
        value.m_pOperand0.Set(number(1.0f));
        value.m_pOperand1.Set(number(2.0f));
        value.m_pOperand2.Set(number(3.0f));
    } else if constexpr (std::is_same_v<T, gcValEventVar>) {
        value.m_nKind = gcValEventVar::KIND_PARAM;
        value.m_nIndex = 2;
    } else if constexpr (std::is_same_v<T, gcValEnumerationEntry>) {
        value.m_Entry.m_pOffset.Set(number(1.0f));
    } else if constexpr (std::is_same_v<T, gcValRandomNumber>) {
        value.m_nMode = gcValRandomNumber::MODE_TOLERANCE;
        value.m_bInteger = true;
        value.m_pFirst.Set(number(10.0f));
        value.m_pSecond.Set(number(2.0f));
    } else {
        FillStringSeed(value, number);
        if constexpr (requires { FillDeviceLobbySeed(value, number); }) FillDeviceLobbySeed(value, number);
        FillEntityValueSeed(value, number);
    }
}

// The first byte picks the class (fuzzvalues.h); each seed is the filled object's own record.
FUZZ_SEEDS(gcgamecore_values) {
    FuzzForEachKind<cFuzzValueKinds>([&seeds]<class T>(size_t kind) {
        T* value = SeedMake<T>();
        FillValueSeed(*value);
        seeds.Add(std::to_string(kind) + "_" + value->GetType()->GetTypeName(),
                  Join({uint8_t(kind)}, ObjectBody(*value)));
        delete value;
    });
}
#endif

#if !defined(KG_FINAL)
// The first byte chooses the reader: 0 a map, 1 a region, 2 a region set, 3 a region set group,
// 4 an object-batch stream.
FUZZ_SEEDS(gcgamecore_maps) {
    gcMap* map = SeedMake<gcMap>();
    map->SetName("Map");
    gcRegionSetGroup* group = SeedMake<gcRegionSetGroup>(map);
    group->SetName("Main");
    gcRegionSet* set = SeedMake<gcRegionSet>(group);
    set->m_aRegions[0] = cGUID(7, 1);
    set->m_aRegions[1] = cGUID(7, 2);
    group->m_sets.Add(set);
    map->m_regionSetGroups.Add(group);
    seeds.Add("map", Join({0}, ObjectBody(*map)));
    seeds.Add("region_set", Join({2}, ObjectBody(*set)));
    seeds.Add("region_set_group", Join({3}, ObjectBody(*group)));
    delete map;
    gcRegion* region = SeedMake<gcRegion>();
    region->SetName("Region");
    seeds.Add("region", Join({1}, ObjectBody(*region)));
    delete region;
    uint8_t bytes[64] = {};
    cBitStreamWriter writer(bytes, sizeof(bytes));
    writer.TransferS(2, 32, true);
    for (uint32_t i = 0; i < 2; ++i) {
        writer.TransferU(static_cast<uint32_t>(gcRegion::Type()->GetTypeId()), 32, true);
        cGUID(5, i + 1).Transfer(writer);
        writer.TransferU(0x200u << i, 32, true);
    }
    seeds.Add("object_batch", Join({4}, cSeedBytes(bytes, bytes + writer.GetNumBytes())));
}

// A camera's network state: a resting camera, and one part way into a blend toward a look.
FUZZ_SEEDS(gcgamecore_camera) {
    for (int blend : {0, 600}) {
        auto camera = std::make_unique<gcCamera>();
        camera->Update(cTime(20));
        camera->LookFromPoint(cTime(blend), mVector3(1.0f, 2.0f, 3.0f), mVector3(30.0f, -10.0f, 0.0f));
        camera->SetFieldOfView(60.0f, cTime(300));
        camera->Update(cTime(400));
        cSeedBytes bytes(4096);
        cBitStreamWriter writer(bytes.data(), static_cast<int>(bytes.size()));
        camera->WriteNetState(writer);
        bytes.resize(static_cast<size_t>(writer.GetNumBytes()));
        seeds.Add("camera_" + std::to_string(blend), bytes);
    }
}

namespace {

cSeedBytes FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return cSeedBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The files reader's input: the current profile, named as the target names it, saved with buffer 0
// in its slot 0 by the game's own storage writes (in a scratch save root), its two items read back.
cSeedBytes StoredItems() {
    std::string root = (std::filesystem::temp_directory_path() / "kg_fuzzseeds_save_XXXXXX").string();
    if (!mkdtemp(root.data())) return {};
    std::error_code error;
    std::filesystem::create_directories(root + "/data", error);
    std::filesystem::create_directories(root + "/save", error);
    const char* was = cFileSystem::GetDataRoot();
    const std::string before = was ? was : "";
    cFileSystem::SetDataRoot((root + "/data").c_str());
    eMemCardPlatform::Init();
    gcGameSettings& settings = *gcGame::GetSettings();
    gcProfile* profile = settings.GetCurrentProfile();
    profile->SetName(FUZZ_SAVES_PROFILE);
    profile->Save(false, true, false);
    settings.SaveGameSaveFile(0, 0, true);
    const std::string folder = root + "/save/" + FUZZ_SAVES_PROFILE + "/";
    const cSeedBytes item = FileBytes(folder + FUZZ_SAVES_PROFILE + ".sav");
    const cSeedBytes slot = FileBytes(folder + FUZZ_SAVES_SLOT_ITEM + ".sav");
    cFileSystem::SetDataRoot(before.c_str());
    eMemCardPlatform::Init();
    std::filesystem::remove_all(root, error);
    if (item.empty() || slot.empty()) return {};
    const uint8_t size[2] = {uint8_t(item.size() & 0xFF), uint8_t(item.size() >> 8)};
    return Join(Join({FUZZ_SAVES_FILES, size[0], size[1]}, item), slot);
}

}  // namespace

// The settings' record with two option float sets, a string set and a save-game set (0), and the
// option data and save-game variables of one of its profiles (1); from the
// target's game, a capture (2) and the profile and slot items storage holds of it (3).
FUZZ_SEEDS(gcgamecore_saves) {
    gcGameSettings* settings = SeedMake<gcGameSettings>();
    for (int s = 0; s < 2; ++s) {
        gcFloatSet* set = SeedMake<gcFloatSet>(settings);
        set->SetSize(3 + s);
        for (int i = 0; i < set->GetSize(); ++i) set->m_Values[i] = i == 1 ? 1.0f : 0.25f * float(i + s);
        settings->GetOptionFloatSets().Add(set);
    }
    gcStringSet* strings = SeedMake<gcStringSet>(settings);
    strings->SetSize(2);
    settings->GetOptionStringSets().Add(strings);
    gcFloatSet* saved = SeedMake<gcFloatSet>(settings);
    saved->SetSize(2);
    settings->GetSaveFloatSets().Add(saved);
    settings->SetCounts(1, 2, 1);
    settings->Initialize(&SeedPool(), false);
    seeds.Add("settings", Join({FUZZ_SAVES_SETTINGS}, ObjectBody(*settings)));
    cSeedBytes bytes(4096);
    cBitStreamWriter writer(bytes.data(), static_cast<int>(bytes.size()));
    settings->GetProfile(0)->WriteOptions(writer);
    settings->GetProfile(0)->WriteSaveGameVariables(writer);
    bytes.resize(static_cast<size_t>(writer.GetNumBytes()));
    seeds.Add("options", Join({FUZZ_SAVES_OPTIONS}, bytes));
    delete settings;

    // A capture of the players' fuzz map by the target's own game, up to its last written byte.
    const bool hadConfig = gcConfig::Get() != nullptr;
    {
        cStaticMemPool pool{"Game", cHostBudget(0x300000), 0};
        gcGame* game = MakeFuzzSavesGame(pool);
        gcMap* map = MakeFuzzPlayerMap(&pool);
        if (CaptureFuzzSave()) {
            const uint8_t* buffer = gcGame::GetSettings()->GetBuffer(0);
            size_t used = static_cast<size_t>(gcGame::GetSettings()->GetSaveBufferSize());
            while (used > 0 && buffer[used - 1] == 0) --used;
            seeds.Add("restore", Join({FUZZ_SAVES_RESTORE}, cSeedBytes(buffer, buffer + used)));
            seeds.Add("files", StoredItems());
        }
        delete map;
        gcMap::ClearBatch();
        delete game;
    }
    if (!hadConfig) gcConfig::Unload();
}

namespace {

// A message's body as its Write puts it.
cSeedBytes MessageBody(nwMsg& message) {
    cSeedBytes bytes(512);
    cBitStreamWriter writer(bytes.data(), static_cast<int>(bytes.size()));
    message.Write(writer, nwSocketHandle(), nwAddress(), nwConnectionHandle());
    bytes.resize(static_cast<size_t>(writer.GetNumBytes()));
    return bytes;
}

// Player 3's replication in a save (memory-card) pass or a full network pass.
cSeedBytes PlayerState(int op) {
    cSeedBytes bytes(512);
    cBitStreamWriter writer(bytes.data(), static_cast<int>(bytes.size()));
    gcReplication replication(op);
    if (op == gcReplication::RVOP_MEMCARD_WRITE)
        replication.SetOutStream(&writer);
    else
        replication.InitNetWrite(&writer, nwConnectionHandle(), true, true);
    replication.Replicate(gcPlayer::Get(3));
    bytes.resize(static_cast<size_t>(writer.GetNumBytes()));
    return bytes;
}

// The map-state message for the shared map, full or changed groups, with the map's replication
// data behind the header as the server's network write puts it.
cSeedBytes MapState(bool full) {
    gcMap* map = MakeFuzzPlayerMap(&SeedPool());
    cSeedBytes bytes(512);
    cBitStreamWriter writer(bytes.data(), static_cast<int>(bytes.size()));
    gcMsgUpdateMapState message(full ? 1 : 0, map->GetGUID());
    message.Write(writer, nwSocketHandle(), nwAddress(), nwConnectionHandle());
    gcReplication replication(gcReplication::RVOP_NET_WRITE);
    replication.InitNetWrite(&writer, nwConnectionHandle(), full, true);
    map->Replicate(replication);
    bytes.resize(static_cast<size_t>(writer.GetNumBytes()));
    delete map;
    return bytes;
}

}  // namespace

// A player with the shared entity, a name and an avatar offset, in each replication form; the
// bodies of the four player messages; the map-state message (full and changed groups), the
// loaded-state request, the game-state message (both flags), a region load and a cinematic.
FUZZ_SEEDS(gcgamecore_players) {
    gcPlayer& player = *gcPlayer::Get(3);
    for (bool withEntity : {false, true}) {
        player.SetEntity(withEntity ? cFuzzPlayerObjects::Get().pEntity : nullptr);
        player.SetName(withEntity ? "Wanderer" : "");
        player.SetAvatarOffset(mVector3(12.5f, -3.0625f, 255.9375f));
        const std::string tag = withEntity ? "_entity" : "_none";
        seeds.Add("save" + tag, Join({FUZZ_PLAYER_SAVE}, PlayerState(gcReplication::RVOP_MEMCARD_WRITE)));
        seeds.Add("net" + tag, Join({FUZZ_PLAYER_NET}, PlayerState(gcReplication::RVOP_NET_WRITE)));
        seeds.Add("netdelta" + tag, Join({FUZZ_PLAYER_NETDELTA}, PlayerState(gcReplication::RVOP_NET_WRITE)));
    }
    gcMsgAckPlayerState ack(3);
    seeds.Add("ack", Join({FUZZ_PLAYER_MSG8}, MessageBody(ack)));
    gcMsgUpdatePlayerState update(3, true);
    seeds.Add("update", Join({FUZZ_PLAYER_MSG9}, MessageBody(update)));
    gcMsgRequestPlayerId request(2, "Visitor", 0.5f, 0x12345u);
    seeds.Add("request", Join({FUZZ_PLAYER_MSG10}, MessageBody(request)));
    gcMsgAssignPlayerId assign(2, 3, cFuzzPlayerObjects::Get().pEntity, "Visitor");
    seeds.Add("assign", Join({FUZZ_PLAYER_MSG11}, MessageBody(assign)));
    seeds.Add("map_state_full", Join({FUZZ_PLAYER_MSG15}, MapState(true)));
    seeds.Add("map_state_delta", Join({FUZZ_PLAYER_MSG15}, MapState(false)));
    gcMsgRequestLoadedState loaded;
    seeds.Add("request_loaded_state", Join({FUZZ_PLAYER_MSG31}, MessageBody(loaded)));
    for (bool full : {false, true}) {
        gcMsgUpdateGameState state(full);
        seeds.Add(full ? "game_state_full" : "game_state_delta",
                  Join({FUZZ_PLAYER_MSG14}, MessageBody(state)));
    }
    const cGUID regions[2] = {cGUID(0xF190, 7), cGUID(0xF190, 8)};
    gcMsgLoadRegions load(regions, true);
    seeds.Add("load_regions", Join({FUZZ_PLAYER_MSG27}, MessageBody(load)));
    gcMsgPlayCinematic play;
    play.m_nKind = gcMsgPlayCinematic::KIND_PREPARE;
    play.m_cinematic = cGUID(0xF190, 9);
    play.m_hInitiator.Set(cFuzzPlayerObjects::Get().pEntity);
    play.m_bFullscreen = true;
    play.m_fParameter = 0.75f;
    seeds.Add("play_cinematic", Join({FUZZ_PLAYER_MSG29}, MessageBody(play)));
    player.SetEntity(nullptr);
}
// The nine classes as made, a cinematic of two events (one labelled) and a package holding one;
// then the readers behind them: an instance's state against three events, a save's instance list
// that ends at once, and the streamed-cinematic state and slots against a map with configurations
// 1 and 2 (the second full screen).
FUZZ_SEEDS(gcgamecore_cinematics) {
    AddEachKindAsMade<cFuzzCinematicKinds>(seeds);
    gcCinematic* cinematic = SeedMake<gcCinematic>();
    cinematic->SetName("Scene");
    cinematic->m_bSkippable = true;
    for (int i = 0; i < 2; ++i) {
        gcCinematicEvent* event = SeedMake<gcCinematicEvent>(cinematic);
        event->SetTime(cTime(i * 300));
        if (i == 0) event->SetLabel("Line");
        cinematic->m_Events.Add(event);
    }
    seeds.Add("cinematic_events", Join({1}, ObjectBody(*cinematic)));
    delete cinematic;
    gcStreamedCinematic* package = SeedMake<gcStreamedCinematic>();
    package->SetName("Package");
    gcCinematicEvent* event = SeedMake<gcCinematicEvent>(&package->GetCinematic());
    event->SetTime(cTime(600));
    package->GetCinematic().m_Events.Add(event);
    seeds.Add("package_event", Join({6}, ObjectBody(*package)));
    delete package;

    auto stream = [&](const std::string& name, std::initializer_list<uint8_t> head, auto&& write) {
        uint8_t bytes[128] = {};
        cBitStreamWriter writer(bytes, sizeof(bytes));
        write(writer);
        writer.Flush();
        seeds.Add(name, Join(head, cSeedBytes(bytes, bytes + writer.GetNumBytes())));
    };
    // Time 40, end time 0, next event 2, no initiator and no next cinematic.
    stream("netstate", {FUZZ_CINEMATIC_NETSTATE, 3, 0, 2, 4}, [](cBitStreamWriter& out) {
        out.TransferS(40, 32, true);
        out.TransferS(0, 32, true);
        out.TransferS(2, 32, true);
    });
    stream("instances_none", {FUZZ_CINEMATIC_INSTANCES, 2, 0, 1},
           [](cBitStreamWriter& out) { out.TransferBool(false); });
    stream("state", {FUZZ_CINEMATIC_STATE, 0x23}, [](cBitStreamWriter& out) {
        for (int i = 0; i < 2; ++i) out.TransferBool(false);
        out.TransferS(0, 32, true);
    });
    stream("slots", {FUZZ_CINEMATIC_SLOTS, 0x23}, [](cBitStreamWriter& out) {
        for (uint32_t i = 0; i < 2; ++i) {
            out.TransferU(0xC14, 32, true);
            out.TransferU(i + 1, 32, true);
        }
    });
}
#endif

// The command line's target: arguments split at NUL bytes, the options the game starts from, each
// seed one way of starting (the fixture's second map, a map it lacks, start regions, a region set,
// a full-screen cinematic, a language, a server to join).
FUZZ_SEEDS(gcgamecore_commandline) {
    const char* const lines[][6] = {
        {"/map", "1"},
        {"/map", "7", "/width", "640"},
        {"/region0", "0000030000000001", "/region1", "0000030000000002"},
        {"/map", "1", "/regionSetGroup", "1", "/regionSet", "0"},
        {"/cinematic", "000000C000000002", "/map=0"},
        {"/language", "French", "/nosound"},
        {"/connect", "127.0.0.1", "/region0", "not a guid"},
    };
    int index = 0;
    for (const auto& line : lines) {
        cSeedBytes bytes;
        for (const char* argument : line) {
            if (!argument) break;
            if (!bytes.empty()) bytes.push_back(0);
            bytes.insert(bytes.end(), argument, argument + std::strlen(argument));
        }
        seeds.Add(std::to_string(index++) + "_" + std::string(line[0] + 1), bytes);
    }
}
