// The game's network messages through their kit: records, round trips, golden bodies and forms,
// refusals of cut, long, out-of-range and wrongly sent bodies, and the traffic-log descriptions.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ccore/cbitstream.h"
#include "ccore/cmanager.h"
#include "ccore/cobjectid.h"
#include "ccore/crandom.h"
#include "common/logcapture.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcentity/gcmsgackentitystate.h"
#include "gcgamecore/gcentity/gcmsgassignentitycontrol.h"
#include "gcgamecore/gcentity/gcmsgattachentity.h"
#include "gcgamecore/gcentity/gcmsgentitydestroy.h"
#include "gcgamecore/gcentity/gcmsgentitymoveto.h"
#include "gcgamecore/gcentity/gcmsgentitysendmessage.h"
#include "gcgamecore/gcentity/gcmsgentityspawn.h"
#include "gcgamecore/gcentity/gcmsgupdateentitystate.h"
#include "gcgamecore/gcentity/gcmsgupdateentitystatesimulated.h"
#include "gcgamecore/gcgame/gcmsgackplayerstate.h"
#include "gcgamecore/gcgame/gcmsgassignplayerid.h"
#include "gcgamecore/gcgame/gcmsgcinematicended.h"
#include "gcgamecore/gcgame/gcmsgloadedstate.h"
#include "gcgamecore/gcgame/gcmsgloadmap.h"
#include "gcgamecore/gcgame/gcmsgloadregions.h"
#include "gcgamecore/gcgame/gcmsgplaycinematic.h"
#include "gcgamecore/gcgame/gcmsgplaymovie.h"
#include "gcgamecore/gcgame/gcmsgrequestloadedstate.h"
#include "gcgamecore/gcgame/gcmsgrequestplayerid.h"
#include "gcgamecore/gcgame/gcmsgskipcinematic.h"
#include "gcgamecore/gcgame/gcmsgupdategamestate.h"
#include "gcgamecore/gcgame/gcmsgupdatemapstate.h"
#include "gcgamecore/gcgame/gcmsgupdateplayerstate.h"
#include "gcgamecore/gcgame/gcmsgupdateregionstate.h"
#include "gcgamecore/gcnet/gcmsgkit.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcnetgame/gcmsgchecksynchronization.h"
#include "gcgamecore/gcnetgame/gcmsgconnected.h"
#include "gcgamecore/gcnetgame/gcmsgsynchronize.h"

namespace {

using Bytes = std::vector<uint8_t>;

template <class M>
Bytes Body(M message, nwConnectionHandle to = {}) {
    uint8_t buffer[nwMsgBuffer::MSG_BUFFER_SIZE] = {};
    cBitStreamWriter writer(buffer, sizeof(buffer));
    message.Write(writer, nwSocketHandle(), nwAddress(), to);
    const int n = writer.GetNumBytes();
    return Bytes(buffer, buffer + n);
}

// Reads the body into a message made by the type's creator, as a receiver does; the reader must
// end at the body's end.
template <class M>
M Receive(const Bytes& body, nwConnectionHandle from = {}) {
    nwMsgBuffer buffer;
    nwMsg* made = M::MsgType()->Create(buffer);
    EXPECT_NE(made, nullptr);
    cBitStreamReader reader(body.data(), static_cast<int>(body.size()));
    made->Read(reader, nwSocketHandle(), nwAddress(), from);
    EXPECT_EQ(reader.GetOffset(), static_cast<int>(body.size()) * 8);
    M copy = *static_cast<M*>(made);
    made->~nwMsg();
    return copy;
}

std::string Text(const nwMsg& message) {
    char text[256];
    message.Describe(text, sizeof(text));
    return text;
}

std::string Hex(const Bytes& bytes) {
    std::string out;
    char b[4];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof(b), out.empty() ? "%02x" : " %02x", v);
        out += b;
    }
    return out;
}

// A networked object in the object table under the GUID (0x4E47, id), as a loaded one is.
template <class T>
T* Networked(uint32_t id, const char* name) {
    T* object = new T();
    object->SetGUID(cGUID(0x4E47, id));
    object->SetName(name);
    object->AddFlags(cObject::OF_NETWORKED);
    cManager::Add(object);
    return object;
}

class MessageTest : public ::testing::Test {
public:
    void SetUp() override {
        gcMsgKit::ResetRefusals();
        m_pTemplate = Networked<gcEntityTemplate>(1, "Crate");
        m_pEntity = Networked<gcEntity>(2, "Crate07");
        m_pEntity->SetTemplate(m_pTemplate);
        m_pTarget = Networked<gcEntity>(3, "Dock");
    }
    void TearDown() override {
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        for (cObject* object : {static_cast<cObject*>(m_pTarget), static_cast<cObject*>(m_pEntity),
                                static_cast<cObject*>(m_pTemplate)})
            delete object;  // leaves the object table
    }
    uint32_t Id(const cObject* object) const { return cObjectId(object).GetValue(); }

    gcEntityTemplate* m_pTemplate = nullptr;
    gcEntity* m_pEntity = nullptr;
    gcEntity* m_pTarget = nullptr;
};

// -- Records ---------------------------------------------------------------------------------------

TEST(MessageRecords, EachTypeRegistersItsIdQuietFlagAndClassName) {
    const struct {
        int id;
        bool quiet;
        const char* name;
    } rows[] = {
        {5, false, "gcMsgPlayMovie"},
        {6, true, "gcMsgEntitySpawn"},
        {7, true, "gcMsgAckEntityState"},
        {8, true, "gcMsgAckPlayerState"},
        {9, false, "gcMsgUpdatePlayerState"},
        {10, false, "gcMsgRequestPlayerId"},
        {11, false, "gcMsgAssignPlayerId"},
        {12, false, "gcMsgLoadMap"},
        {13, false, "gcMsgLoadedState"},
        {14, false, "gcMsgUpdateGameState"},
        {15, false, "gcMsgUpdateMapState"},
        {16, false, "gcMsgUpdateRegionState"},
        {17, true, "gcMsgUpdateEntityState"},
        {19, false, "gcMsgConnected"},
        {20, false, "gcMsgAssignEntityControl"},
        {22, false, "gcMsgEntityDestroy"},
        {23, true, "gcMsgUpdateEntityStateSimulated"},
        {24, false, "gcMsgEntitySendMessage"},
        {25, false, "gcMsgEntityMoveTo"},
        {26, false, "gcMsgAttachEntity"},
        {27, false, "gcMsgLoadRegions"},
        {29, false, "gcMsgPlayCinematic"},
        {30, false, "gcMsgCinematicEnded"},
        {31, false, "gcMsgRequestLoadedState"},
        {34, false, "gcMsgSynchronize"},
        {35, false, "gcMsgCheckSynchronization"},
        {46, false, "gcMsgSkipCinematic"},
    };
    EXPECT_EQ(std::size(rows), 27u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const nwMsgType* type = nwMsg::FindType(row.id);
        ASSERT_NE(type, nullptr);
        EXPECT_STREQ(type->GetName(), row.name);
        EXPECT_EQ(type->IsQuiet(), row.quiet);
        EXPECT_FALSE(type->IsConnectionless());
        nwMsgBuffer buffer;
        nwMsg* message = type->Create(buffer);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->GetType(), type);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(message) % 16, 0u);
        message->~nwMsg();
    }
}

// -- Round trips ---------------------------------------------------------------------------------------

// One row per message (and per branch of a conditional field): the message is written, received
// and written again; both bodies must be equal, and the check compares the fields that matter.
struct RoundTrip {
    const char* name;
    std::function<void(MessageTest&)> run;
};

template <class M, class C>
void Trip(M sent, C check) {
    // The acknowledgements draw their byte select as they are written: both writes draw the same.
    uint32_t seed = 0, counter = 0;
    cRandGetState(seed, counter);
    const Bytes body = Body(sent);
    M read = Receive<M>(body);
    EXPECT_TRUE(read.m_bValid);
    cRandSetState(seed, counter);
    EXPECT_EQ(Hex(Body(read)), Hex(body));
    check(sent, read);
}

template <class M>
void Trip(M sent) {
    Trip(sent, [](const M&, const M&) {});
}

TEST_F(MessageTest, EveryMessageReadsBackWhatWasWritten) {
    const std::string long25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    const std::vector<RoundTrip> rows = {
        {"PlayMovie",
         [&](MessageTest& t) {
             Trip(gcMsgPlayMovie(long25.c_str(), true, t.m_pEntity, t.m_pTarget, 0.3f),
                  [&](const gcMsgPlayMovie&, const gcMsgPlayMovie& r) {
                      EXPECT_STREQ(r.m_szName, "ABCDEFGHIJKLMNOPQRS");
                      EXPECT_FALSE(r.m_bNameCut);
                      EXPECT_TRUE(r.m_bSkippable);
                      EXPECT_EQ(r.m_hCinematic.Get(), t.m_pEntity);
                      EXPECT_EQ(r.m_hInitiator.Get(), t.m_pTarget);
                      EXPECT_EQ(r.m_fParameter, 0.3f);
                  });
         }},
        {"EntitySpawn",
         [&](MessageTest& t) {
             Trip(gcMsgEntitySpawn(t.m_pEntity), [&](const gcMsgEntitySpawn&, const gcMsgEntitySpawn& r) {
                 EXPECT_EQ(r.m_nEntity, t.Id(t.m_pEntity));
                 EXPECT_EQ(r.m_nTemplate, t.Id(t.m_pTemplate));
             });
         }},
        {"AckEntityState",
         [&](MessageTest& t) {
             gcMsgAckEntityState sent(t.m_pEntity);
             sent.m_bDynamic = true;
             sent.m_nTemplate = t.Id(t.m_pTemplate);
             Trip(sent, [&](const gcMsgAckEntityState& s, const gcMsgAckEntityState& r) {
                 EXPECT_EQ(r.m_nEntity, s.m_nEntity);
                 EXPECT_EQ(r.m_nTemplate, s.m_nTemplate);
                 EXPECT_TRUE(r.m_bDynamic);
             });
         }},
        {"AckPlayerState",
         [](MessageTest&) {
             Trip(gcMsgAckPlayerState(7), [](const gcMsgAckPlayerState&, const gcMsgAckPlayerState& r) {
                 EXPECT_EQ(r.m_nPlayer, 7);
             });
         }},
        {"UpdatePlayerState",
         [](MessageTest&) {
             Trip(gcMsgUpdatePlayerState(1, true),
                  [](const gcMsgUpdatePlayerState&, const gcMsgUpdatePlayerState& r) {
                      EXPECT_EQ(r.m_nPlayer, 1);
                      EXPECT_TRUE(r.m_bFull);
                  });
         }},
        {"RequestPlayerId",
         [&](MessageTest&) {
             Trip(gcMsgRequestPlayerId(0, long25.c_str(), 1.0f, 0xFEDCBA98u),
                  [](const gcMsgRequestPlayerId&, const gcMsgRequestPlayerId& r) {
                      EXPECT_EQ(r.m_nController, 0);
                      EXPECT_STREQ(r.m_szName, "ABCDEFGHIJKLMNOPQRS");
                      EXPECT_EQ(r.m_fJoinValue, 1.0f);
                      EXPECT_EQ(r.m_nMapInstanceId, 0xFEDCBA98u);
                  });
         }},
        {"AssignPlayerId",
         [&](MessageTest&) {
             Trip(gcMsgAssignPlayerId(1, 0, nullptr, "Guest"),
                  [](const gcMsgAssignPlayerId&, const gcMsgAssignPlayerId& r) {
                      EXPECT_EQ(r.m_nController, 1);
                      EXPECT_EQ(r.m_nPlayer, 0);
                      EXPECT_STREQ(r.m_szName, "Guest");
                  });
         }},
        {"LoadMap",
         [](MessageTest&) {
             const cGUID regions[2] = {cGUID(), cGUID(7, 0x80000000u)};
             Trip(gcMsgLoadMap(cGUID(0x12345678, 1), cGUID(0, 0xFFFFFFFFu), regions, 0),
                  [&](const gcMsgLoadMap&, const gcMsgLoadMap& r) {
                      EXPECT_EQ(r.m_map, cGUID(0x12345678, 1));
                      EXPECT_EQ(r.m_loadingScreen, cGUID(0, 0xFFFFFFFFu));
                      EXPECT_EQ(r.m_aRegions[1], regions[1]);
                      EXPECT_EQ(r.m_nInstanceId, 0u);
                  });
         }},
        {"LoadedState",
         [](MessageTest&) {
             gcMsgLoadedState sent(true);
             sent.m_map = cGUID(3, 4);
             sent.m_nInstanceId = 1;
             sent.m_aRegions[0] = cGUID(5, 6);
             sent.m_bStarted = true;
             Trip(sent, [](const gcMsgLoadedState& s, const gcMsgLoadedState& r) {
                 EXPECT_TRUE(r.m_bReplyRequested);
                 EXPECT_EQ(r.m_map, s.m_map);
                 EXPECT_EQ(r.m_nInstanceId, 1u);
                 EXPECT_EQ(r.m_aRegions[0], s.m_aRegions[0]);
                 EXPECT_TRUE(r.m_bStarted);
             });
         }},
        {"UpdateGameState",
         [](MessageTest&) {
             Trip(gcMsgUpdateGameState(true), [](const gcMsgUpdateGameState&, const gcMsgUpdateGameState& r) {
                 EXPECT_TRUE(r.IsFull());
             });
         }},
        {"UpdateMapState",
         [](MessageTest&) {
             Trip(gcMsgUpdateMapState(0, cGUID(9, 9)),
                  [](const gcMsgUpdateMapState&, const gcMsgUpdateMapState& r) {
                      EXPECT_EQ(r.GetMap(), cGUID(9, 9));
                      EXPECT_FALSE(r.IsFull());
                  });
         }},
        {"UpdateRegionState",
         [](MessageTest&) {
             Trip(gcMsgUpdateRegionState(cGUID(1, 2), true),
                  [](const gcMsgUpdateRegionState&, const gcMsgUpdateRegionState& r) {
                      EXPECT_EQ(r.m_region, cGUID(1, 2));
                      EXPECT_TRUE(r.m_bFull);
                  });
         }},
        {"UpdateEntityState static",
         [&](MessageTest& t) {
             Trip(gcMsgUpdateEntityState(t.m_pEntity, false),
                  [&](const gcMsgUpdateEntityState&, const gcMsgUpdateEntityState& r) {
                      EXPECT_EQ(r.m_nEntity, t.Id(t.m_pEntity));
                      EXPECT_FALSE(r.m_bDynamic);
                      EXPECT_EQ(r.m_nTemplate, 0u);
                  });
         }},
        {"UpdateEntityState dynamic",
         [&](MessageTest& t) {
             gcMsgUpdateEntityState sent(t.m_pEntity, true);
             sent.m_bDynamic = true;
             sent.m_nTemplate = t.Id(t.m_pTemplate);
             Trip(sent, [&](const gcMsgUpdateEntityState&, const gcMsgUpdateEntityState& r) {
                 EXPECT_TRUE(r.m_bFull);
                 EXPECT_TRUE(r.m_bDynamic);
                 EXPECT_EQ(r.m_nTemplate, t.Id(t.m_pTemplate));
             });
         }},
        {"Connected",
         [](MessageTest&) {
             Trip(gcMsgConnected(3),
                  [](const gcMsgConnected&, const gcMsgConnected& r) { EXPECT_EQ(r.m_nConnectionId, 3); });
         }},
        {"AssignEntityControl",
         [&](MessageTest& t) {
             Trip(gcMsgAssignEntityControl(t.m_pEntity, 2),
                  [&](const gcMsgAssignEntityControl&, const gcMsgAssignEntityControl& r) {
                      EXPECT_EQ(r.m_hEntity.Get(), t.m_pEntity);
                      EXPECT_EQ(r.m_nOwner, 2);
                  });
         }},
        {"EntityDestroy",
         [](MessageTest&) {
             // The id is kept as a number: the entity may be gone.
             Trip(gcMsgEntityDestroy(0xABCDEF01u),
                  [](const gcMsgEntityDestroy&, const gcMsgEntityDestroy& r) {
                      EXPECT_EQ(r.m_nEntity, 0xABCDEF01u);
                  });
         }},
        {"UpdateEntityStateSimulated",
         [&](MessageTest& t) {
             Trip(gcMsgUpdateEntityStateSimulated(t.m_pEntity),
                  [](const gcMsgUpdateEntityStateSimulated&, const gcMsgUpdateEntityStateSimulated& r) {
                      EXPECT_TRUE(r.m_bFull);
                  });
         }},
        {"EntitySendMessage",
         [&](MessageTest& t) {
             gcMsgEntitySendMessage sent;
             sent.m_hEntity.Set(t.m_pEntity);
             sent.m_nLevel = 3;
             sent.m_message.m_hOwner.Set(t.m_pTemplate);
             sent.m_message.m_nItem = 5;
             sent.m_afParams[0] = 0.3f;
             sent.m_afParams[1] = 1.0f;
             sent.m_ahParticipants[2].Set(t.m_pTarget);
             sent.m_bHasLocation = true;
             sent.m_location.SetHeadingPitchRoll(45.25f, 1.0f, 0.0f);
             sent.m_location.m_pos.Set(-8191.999f, 8191.999f, 0.0f);
             std::u16string wide(254, u'w');
             std::copy(wide.begin(), wide.end(), sent.m_szText);
             Trip(sent, [&](const gcMsgEntitySendMessage&, const gcMsgEntitySendMessage& r) {
                 EXPECT_EQ(r.m_hEntity.Get(), t.m_pEntity);
                 EXPECT_EQ(r.m_nLevel, 3);
                 EXPECT_EQ(r.m_message.m_hOwner.Get(), t.m_pTemplate);
                 EXPECT_EQ(r.m_message.m_nItem, 5u);
                 EXPECT_EQ(r.m_afParams[0], 0.3f);
                 EXPECT_EQ(r.m_ahParticipants[2].Get(), t.m_pTarget);
                 EXPECT_EQ(std::u16string(r.m_szText).size(), 254u);
             });
         }},
        {"EntityMoveTo snap",
         [&](MessageTest& t) {
             mMatrix4 to = mMatrix4::Identity();
             to.SetHeadingPitchRoll(45.25f, 1.0f, 0.0f);
             to.m_pos.Set(-8191.999f, 8191.999f, 0.0f);
             Trip(gcMsgEntityMoveTo(t.m_pEntity, to),
                  [&](const gcMsgEntityMoveTo&, const gcMsgEntityMoveTo& r) {
                      EXPECT_EQ(r.m_nKind, gcMsgEntityMoveTo::KIND_SNAP);
                      EXPECT_NEAR(r.m_transform.m_pos.x, -8191.999f, 1.0f / 2048);
                      EXPECT_NEAR(r.m_transform.m_pos.y, 8191.999f, 1.0f / 2048);
                      float h, p, roll;
                      r.m_transform.GetHeadingPitchRoll(h, p, roll);
                      EXPECT_NEAR(h, 45.25f, 0.01f);
                      EXPECT_NEAR(p, 1.0f, 0.01f);
                  });
         }},
        {"EntityMoveTo lerp",
         [&](MessageTest& t) {
             Trip(gcMsgEntityMoveTo(t.m_pEntity, t.m_pTarget, 5, cTime(300), true),
                  [&](const gcMsgEntityMoveTo&, const gcMsgEntityMoveTo& r) {
                      EXPECT_EQ(r.m_hTarget.Get(), t.m_pTarget);
                      EXPECT_EQ(r.m_nNode, 5);
                      EXPECT_EQ(r.m_lerpTime.GetTicks(), 300);
                      EXPECT_TRUE(r.m_bNoRotate);
                  });
         }},
        {"AttachEntity",
         [&](MessageTest& t) {
             Trip(gcMsgAttachEntity(t.m_pEntity, t.m_pTarget, -1, true),
                  [&](const gcMsgAttachEntity&, const gcMsgAttachEntity& r) {
                      EXPECT_EQ(r.m_hParent.Get(), t.m_pTarget);
                      EXPECT_EQ(r.m_nNode, -1);
                      EXPECT_TRUE(r.m_bActivate);
                  });
         }},
        {"LoadRegions",
         [](MessageTest&) {
             const cGUID pair[2] = {cGUID(3, 4), cGUID(5, 6)};
             Trip(gcMsgLoadRegions(pair, true), [&](const gcMsgLoadRegions&, const gcMsgLoadRegions& r) {
                 EXPECT_EQ(r.GetRegion(1), pair[1]);
                 EXPECT_TRUE(r.IsRestore());
             });
         }},
        {"PlayCinematic prepare",
         [](MessageTest&) {
             gcMsgPlayCinematic sent;
             sent.m_nKind = gcMsgPlayCinematic::KIND_PREPARE;
             sent.m_cinematic = cGUID(1, 1);
             const Bytes body = Body(sent);
             EXPECT_EQ(Hex(body), "00");
             EXPECT_FALSE(Receive<gcMsgPlayCinematic>(body).m_cinematic.IsValid());
         }},
        {"PlayCinematic play",
         [&](MessageTest& t) {
             gcMsgPlayCinematic sent;
             sent.m_cinematic = cGUID(0x10, 0x20);
             sent.m_hInitiator.Set(t.m_pTarget);
             sent.m_bFullscreen = true;
             sent.m_bStreamed = true;
             sent.m_fParameter = 0.0f;
             Trip(sent, [&](const gcMsgPlayCinematic&, const gcMsgPlayCinematic& r) {
                 EXPECT_EQ(r.m_cinematic, cGUID(0x10, 0x20));
                 EXPECT_EQ(r.m_hInitiator.Get(), t.m_pTarget);
                 EXPECT_TRUE(r.m_bFullscreen && r.m_bStreamed);
             });
         }},
        {"CinematicEnded", [](MessageTest&) { Trip(gcMsgCinematicEnded()); }},
        {"RequestLoadedState", [](MessageTest&) { Trip(gcMsgRequestLoadedState()); }},
        {"Synchronize",
         [](MessageTest&) {
             // The body carries the generator's state when it is written.
             cGameRandSetState(0xDEADBEEFu, 1);
             Trip(gcMsgSynchronize(), [](const gcMsgSynchronize&, const gcMsgSynchronize& r) {
                 EXPECT_EQ(r.m_nSeed, 0xDEADBEEFu);
                 EXPECT_EQ(r.m_nCounter, 1u);
             });
         }},
        {"CheckSynchronization",
         [](MessageTest&) {
             // The writer draws the generator's next number.
             cGameRandSetState(77, 3);
             const uint32_t next = cGameRand();
             cGameRandSetState(77, 3);
             const Bytes body = Body(gcMsgCheckSynchronization());
             EXPECT_EQ(Receive<gcMsgCheckSynchronization>(body).m_nValue, next);
         }},
        {"SkipCinematic", [](MessageTest&) { Trip(gcMsgSkipCinematic()); }},
    };
    for (const RoundTrip& row : rows) {
        SCOPED_TRACE(row.name);
        cLogCapture log;
        row.run(*this);
        EXPECT_FALSE(log.Contains("refused")) << row.name;
        EXPECT_TRUE(log.Assertions().empty()) << row.name;
    }
}

// -- Golden bodies and forms -------------------------------------------------------------------------

TEST_F(MessageTest, BodiesAndFormsMatchTheirGoldenBytes) {
    gcMsgConnected one(1), three(3);
    EXPECT_EQ(Hex(Body(one)), "03");
    EXPECT_EQ(Hex(Body(three)), "06 00");
    gcMsgLoadMap load(cGUID(0x12345678, 1), cGUID(), nullptr, 0x00ABCDEF);
    EXPECT_EQ(Hex(Body(load)), "f0 ac 68 24 f6 de bc 0a 50 55");

    auto form = [](auto write) {
        uint8_t buffer[32] = {};
        cBitStreamWriter stream(buffer, sizeof(buffer));
        gcMsgFieldWriter writer(stream);
        write(writer);
        return Hex(Bytes(buffer, buffer + stream.GetNumBytes()));
    };
    EXPECT_EQ(form([](gcMsgFieldWriter& w) { w.Position("p", mVector3(1.5f, -2.25f, 3.0f)); }),
              "00 0c 00 00 dc ff 03 60 00 00");
    EXPECT_EQ(form([](gcMsgFieldWriter& w) { w.Angles("a", mVector3(90.0f, 0.0f, 1.0f)); }), "d0 72");
    EXPECT_EQ(form([](gcMsgFieldWriter& w) {
                  w.GetStream().TransferQuantized(45.25f, gcMsgKit::ANGLE_INT_BITS, gcMsgKit::ANGLE_FRAC_BITS,
                                                  true);
              }),
              "6a 01");

    // Texts keep what their buffers hold and read the rest past.
    uint8_t texts[1024] = {};
    cBitStreamWriter textOut(texts, sizeof(texts));
    gcMsgFieldWriter textWriter(textOut);
    const std::u16string wide(300, u'w');
    textWriter.Text("name", "ABCDEFGHIJKLMNOPQRSTUVWXY", 26);
    textWriter.WideText("text", wide.c_str(), 301);
    textWriter.Bool("end", true);
    cBitStreamReader textIn(texts, textOut.GetNumBytes());
    gcMsgFieldReader textReader(textIn);
    char name[20];
    char16_t text[255];
    bool end = false;
    textReader.Text("name", name, sizeof(name));
    EXPECT_TRUE(textReader.WasTextCut());
    textReader.WideText("text", text, 255);
    textReader.Bool("end", end);
    EXPECT_STREQ(name, "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(std::u16string(text).size(), 254u);
    EXPECT_TRUE(end);
    EXPECT_FALSE(textIn.IsUnderrun());

    // Floats and compact numbers take their short forms for 0 and 1.
    EXPECT_EQ(form([](gcMsgFieldWriter& w) {
                  float zero = 0.0f, one = 1.0f;
                  w.Float("f", zero);
                  w.Float("f", one);
                  w.U("u", 0u, 32, true);
                  w.U("u", 1u, 32, true);
              }),
              "dd");

    // A transform comes back to 1/2048 m and a quarter degree.
    mMatrix4 sent = mMatrix4::Identity();
    sent.SetHeadingPitchRoll(-120.3f, 33.1f, 7.7f);
    sent.m_pos.Set(12.3456f, -0.0007f, 4000.1f);
    uint8_t buffer[32] = {};
    cBitStreamWriter stream(buffer, sizeof(buffer));
    gcMsgFieldWriter writer(stream);
    writer.Transform("t", sent);
    cBitStreamReader in(buffer, stream.GetNumBytes());
    gcMsgFieldReader reader(in);
    mMatrix4 read = mMatrix4::Identity();
    reader.Transform("t", read);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR((&read.m_pos.x)[i], (&sent.m_pos.x)[i], 0.5f / 2048 + 1e-4f);
    float a[3], b[3];
    sent.GetHeadingPitchRoll(a[0], a[1], a[2]);
    read.GetHeadingPitchRoll(b[0], b[1], b[2]);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(b[i], a[i], 0.125f + 0.01f);
}

TEST_F(MessageTest, APositionBeyondTheFieldIsClampedWithOneWarning) {
    cLogCapture log;
    mMatrix4 far = mMatrix4::Identity();
    far.m_pos.Set(9000.0f, -9000.0f, 0.0f);
    gcMsgEntityMoveTo sent(m_pEntity, far);
    const gcMsgEntityMoveTo read = Receive<gcMsgEntityMoveTo>(Body(sent));
    EXPECT_NEAR(read.m_transform.m_pos.x, 8191.999f, 1.0f / 2048);
    EXPECT_NEAR(read.m_transform.m_pos.y, -8191.999f, 1.0f / 2048);
    Body(sent);
    EXPECT_EQ(log.Count("is sent clamped"), 1);
}

// -- Refusals ------------------------------------------------------------------------------------------

// A message read from a body the test gives: whether it was taken, with the log of the read.
template <class M>
bool Taken(const Bytes& body, cLogCapture& log, nwConnectionHandle from = {}) {
    log.Clear();
    return Receive<M>(body, from).m_bValid;
}

template <class M>
void ExpectCutAndLongRefused(M sent) {
    const Bytes body = Body(sent);
    cLogCapture log;
    for (size_t n = 0; n < body.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(Taken<M>(Bytes(body.begin(), body.begin() + static_cast<long>(n)), log));
        EXPECT_TRUE(log.Contains(std::string("NetMsg: [") + M::TYPE_NAME +
                                 "] from connection 0 refused: truncated."));
    }
    Bytes longer = body;
    longer.push_back(0);
    EXPECT_FALSE(Taken<M>(longer, log));
    EXPECT_TRUE(log.Contains(std::string("NetMsg: [") + M::TYPE_NAME +
                             "] from connection 0 refused: 1 bytes past its fields."));
    EXPECT_TRUE(Taken<M>(body, log));
}

TEST_F(MessageTest, ACutBodyIsRefusedBeforeItsHandlerAndSoIsALongerOne) {
    const cGUID pair[2] = {cGUID(3, 4), cGUID(5, 6)};
    ExpectCutAndLongRefused(gcMsgLoadRegions(pair, true));
    ExpectCutAndLongRefused(gcMsgLoadMap(cGUID(0x12345678, 1), cGUID(2, 3), pair, 77));
    ExpectCutAndLongRefused(gcMsgConnected(2));
    ExpectCutAndLongRefused(gcMsgRequestPlayerId(1, "Guest", 0.3f, 9));
    ExpectCutAndLongRefused(gcMsgAssignPlayerId(1, 2, m_pEntity, "Guest"));
    ExpectCutAndLongRefused(gcMsgPlayMovie("intro", true));
    ExpectCutAndLongRefused(gcMsgEntityMoveTo(m_pEntity, m_pTarget, 3, cTime(60), false));
    ExpectCutAndLongRefused(gcMsgAttachEntity(m_pEntity, m_pTarget, 2, false));
    ExpectCutAndLongRefused(gcMsgEntitySpawn(m_pEntity));
    ExpectCutAndLongRefused(gcMsgEntityDestroy(12345));
    ExpectCutAndLongRefused(gcMsgAssignEntityControl(m_pEntity, 1));
    // A cut body keeps nothing of what it held.
    cLogCapture log;
    const Bytes body = Body(gcMsgLoadRegions(pair, true));
    EXPECT_FALSE(Receive<gcMsgLoadRegions>(Bytes(body.begin(), body.begin() + 8)).GetRegion(0).IsValid());
}

// Writes the fields of a message with one value changed, out of its range, as a hostile peer would.
template <class M>
std::string RefusalOf(M message) {
    cLogCapture log;
    uint8_t buffer[256] = {};
    cBitStreamWriter stream(buffer, sizeof(buffer));
    gcMsgFieldWriter writer(stream);
    message.Fields(writer);
    EXPECT_TRUE(writer.IsRefused());
    const Bytes body(buffer, buffer + stream.GetNumBytes());
    EXPECT_FALSE(Receive<M>(body).m_bValid);
    for (const cLogCapture::Line& line : log.Lines())
        if (line.text.find("refused") != std::string::npos) return line.text;
    return "";
}

TEST_F(MessageTest, AValueOutsideItsFieldsRangeRefusesTheMessage) {
    auto text = [](const char* type, const char* field, long long value) {
        return std::string("NetMsg: [") + type + "] from connection 0 refused: " + field + " out of range [" +
               std::to_string(value) + "].";
    };
    EXPECT_EQ(RefusalOf(gcMsgAckPlayerState(8)), text("gcMsgAckPlayerState", "player", 8));
    EXPECT_EQ(RefusalOf(gcMsgAckPlayerState(15)), text("gcMsgAckPlayerState", "player", 15));
    EXPECT_EQ(RefusalOf(gcMsgUpdatePlayerState(8, false)), text("gcMsgUpdatePlayerState", "player", 8));
    EXPECT_EQ(RefusalOf(gcMsgUpdatePlayerState(15, false)), text("gcMsgUpdatePlayerState", "player", 15));
    EXPECT_EQ(RefusalOf(gcMsgAssignPlayerId(0, -1, nullptr, "")), text("gcMsgAssignPlayerId", "player", -1));
    EXPECT_EQ(RefusalOf(gcMsgAssignPlayerId(0, 8, nullptr, "")), text("gcMsgAssignPlayerId", "player", 8));
    for (int id : {0, 4, -1})
        EXPECT_EQ(RefusalOf(gcMsgConnected(id)), text("gcMsgConnected", "connection id", id));
    EXPECT_EQ(RefusalOf(gcMsgEntityMoveTo(m_pEntity, m_pTarget, -2, cTime(60), false)),
              text("gcMsgEntityMoveTo", "node", -2));
    EXPECT_EQ(RefusalOf(gcMsgAttachEntity(m_pEntity, m_pTarget, -2, false)),
              text("gcMsgAttachEntity", "node", -2));
    EXPECT_EQ(RefusalOf(gcMsgEntityMoveTo(m_pEntity, m_pTarget, 0, cTime(0), false)),
              text("gcMsgEntityMoveTo", "lerp time", 0));
    EXPECT_EQ(RefusalOf(gcMsgEntityMoveTo(m_pEntity, m_pTarget, 0, cTime(-5), false)),
              text("gcMsgEntityMoveTo", "lerp time", -5));
    for (int owner : {4, -1})
        EXPECT_EQ(RefusalOf(gcMsgAssignEntityControl(m_pEntity, owner)),
                  text("gcMsgAssignEntityControl", "owner", owner));
    EXPECT_EQ(gcNetGame::GetRefusals(0), 15);
}

TEST_F(MessageTest, AMessageOutOfRangeIsNotSent) {
    gcMsgConnected bad(0);
    uint8_t buffer[16] = {};
    cBitStreamWriter stream(buffer, sizeof(buffer));
    stream.SetUserFlag(true);
    bad.Write(stream, nwSocketHandle(), nwAddress(), nwConnectionHandle());
    EXPECT_FALSE(stream.GetUserFlag());
}

// -- Who may send ----------------------------------------------------------------------------------------

TEST_F(MessageTest, TheRolesAreThisMachinesAndNeverAMessages) {
    const nwConnectionHandle server = nwConnectionHandle::Make(3, 0, 0);
    const nwConnectionHandle other = nwConnectionHandle::Make(5, 0, 1);
    const Bytes loadMap = Body(gcMsgLoadMap(cGUID(1, 2), cGUID(), nullptr, 5));
    const Bytes request = Body(gcMsgRequestPlayerId(0, "Guest", 0.0f, 5));
    cLogCapture log;
    // A server takes no server-only message, whoever sends it.
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_SERVER, 0, nwConnectionHandle());
    EXPECT_FALSE(Taken<gcMsgLoadMap>(loadMap, log, other));
    EXPECT_TRUE(log.Contains("NetMsg: [gcMsgLoadMap] from connection 2 refused: only the server sends it."));
    EXPECT_TRUE(Taken<gcMsgRequestPlayerId>(request, log, other));
    // A client takes server-only messages from its server connection alone, and no client-only one.
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, server);
    EXPECT_TRUE(Taken<gcMsgLoadMap>(loadMap, log, server));
    EXPECT_FALSE(Taken<gcMsgLoadMap>(loadMap, log, other));
    EXPECT_TRUE(log.Contains("NetMsg: [gcMsgLoadMap] from connection 0 refused: only the server sends it."));
    EXPECT_FALSE(Taken<gcMsgRequestPlayerId>(request, log, server));
    EXPECT_TRUE(
        log.Contains("NetMsg: [gcMsgRequestPlayerId] from connection 0 refused: only a client sends it."));
    EXPECT_TRUE(Taken<gcMsgCinematicEnded>(Bytes(), log, other));
}

// -- Descriptions -------------------------------------------------------------------------------------------

TEST_F(MessageTest, DescriptionsPrintTheirFormats) {
    gcMsgSynchronize sync;
    sync.m_nSeed = 42;
    sync.m_nCounter = 7;
    mMatrix4 to = mMatrix4::Identity();
    to.m_pos.Set(1.0f, -2.5f, 3.25f);
    const struct {
        std::string got, want;
    } rows[] = {
        {Text(gcMsgPlayMovie("intro", true)),
         "Movie=[intro] Skipable=[1] Cinematic=[] Initiator=[] Param=[ 0.00]"},
        {Text(sync), "Seed=[0000002a] Counter=[00000007]"},
        {Text(gcMsgUpdateEntityState(m_pEntity, false)), "Entity=Crate07/Template=Crate"},
        {Text(gcMsgUpdateEntityStateSimulated(m_pEntity)), "Entity=Crate07/Template=Crate"},
        {Text(gcMsgEntitySpawn(m_pEntity)), "Entity=Crate07/Template=Crate"},
        {Text(gcMsgAckEntityState(m_pEntity)), "Entity=Crate07"},
        {Text(gcMsgAckPlayerState(3)), "Player=3"},
        {Text(gcMsgUpdatePlayerState(4, true)), "Player=4"},
        {Text(gcMsgAssignEntityControl(m_pEntity, 2)), "Entity=Crate07/Template=Crate/NetId=0"},
        {Text(gcMsgAssignEntityControl(nullptr, 2)), "Entity=/Template=?/NetId=-1"},
        {Text(gcMsgAttachEntity(m_pEntity, m_pTarget, 4, true)),
         "Entity=Crate07/Template=Crate/Parent=Dock/Node=4/Activate=1"},
        {Text(gcMsgEntityMoveTo(m_pEntity, to)),
         "Entity=Crate07/Template=Crate/Position= 1.00,-2.50, 3.25/HPR= 0.00, 0.00, 0.00"},
        {Text(gcMsgEntityMoveTo(m_pEntity, m_pTarget, 2, cTime(300), true)),
         "Entity=Crate07/Template=Crate/Target=Dock/Node=2/LerpTime=0.500000s/NoRotate"},
        {Text(gcMsgEntityMoveTo(m_pEntity, m_pTarget, 2, cTime(300), false)),
         "Entity=Crate07/Template=Crate/Target=Dock/Node=2/LerpTime=0.500000s"},
        {Text(gcMsgLoadMap()), ""},
        {Text(gcMsgConnected(1)), ""},
    };
    for (const auto& row : rows) EXPECT_EQ(row.got, row.want);
    // An unknown template prints "?", except in the spawn message.
    gcEntity* bare = Networked<gcEntity>(9, "Loose");
    EXPECT_EQ(Text(gcMsgUpdateEntityState(bare, false)), "Entity=Loose/Template=?");
    EXPECT_EQ(Text(gcMsgEntitySpawn(bare)), "Entity=Loose/Template=");
    delete bare;
}

// -- Handlers that need no game
// ------------------------------------------------------------------------------

TEST(MovieNames, OnlyAPlainFileNameOfTheMovieFolderIsPlayed) {
    for (const char* name : {"intro", "Intro_02.bik", "a"})
        EXPECT_TRUE(gcMsgPlayMovie::IsPlainName(name)) << name;
    for (const char* name :
         {"", "../intro", "movies/intro", "c:intro", "a\\b", "x..y", "ABCDEFGHIJKLMNOPQRST"})
        EXPECT_FALSE(gcMsgPlayMovie::IsPlainName(name)) << name;
}

TEST_F(MessageTest, TheConnectedMessageGivesTheClientItsId) {
    const nwConnectionHandle server = nwConnectionHandle::Make(3, 0, 0);
    const Bytes two = Body(gcMsgConnected(2)), four = Body(gcMsgConnected(4));
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, -1, server);
    EXPECT_TRUE(Receive<gcMsgConnected>(two, server).m_bValid);
    EXPECT_EQ(gcNetGame::GetLocalConnectionId(), 2);
    cLogCapture log;
    EXPECT_FALSE(Receive<gcMsgConnected>(four, server).m_bValid);
    EXPECT_EQ(gcNetGame::GetLocalConnectionId(), 2);
}

TEST_F(MessageTest, LockStepChecksKeepEqualGeneratorsEqualAndAssertOnADifference) {
    const nwConnectionHandle server = nwConnectionHandle::Make(3, 0, 0);
    const uint32_t lockstep = gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_LOCKSTEP;
    gcNetGame::SetRole(lockstep | gcNetGame::NGF_IS_SERVER, 0, nwConnectionHandle());
    cGameRandSetState(99, 0);
    gcMsgSynchronize sync;
    const Bytes syncBody = Body(sync);
    std::vector<Bytes> checks;
    for (int i = 0; i < 3; ++i) {
        gcMsgCheckSynchronization check;
        checks.push_back(Body(check));
    }
    uint32_t serverSeed = 0, serverCounter = 0;
    cGameRandGetState(serverSeed, serverCounter);
    // The client: generators equal after the seed, each check draws one number on each side.
    gcNetGame::SetRole(lockstep | gcNetGame::NGF_IS_CLIENT, 1, server);
    cGameRandSetState(5, 5);
    cLogCapture log;
    Receive<gcMsgSynchronize>(syncBody, server);
    for (const Bytes& body : checks) Receive<gcMsgCheckSynchronization>(body, server);
    EXPECT_TRUE(log.Assertions().empty());
    uint32_t seed = 0, counter = 0;
    cGameRandGetState(seed, counter);
    EXPECT_EQ(seed, serverSeed);
    EXPECT_EQ(counter, serverCounter);
    // A planted different seed fails each check once and changes nothing else.
    cGameRandSetState(1234, 0);
    for (const Bytes& body : checks) Receive<gcMsgCheckSynchronization>(body, server);
    int failures = 0;
    for (const cLogCapture::Assertion& a : log.Assertions()) failures += a.expr == "nRand == nServerRand";
    EXPECT_EQ(failures, 3);
    cGameRandGetState(seed, counter);
    EXPECT_EQ(seed, 1234u);
    EXPECT_EQ(counter, 3u);
    // Outside lock-step they are read and not handled.
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, server);
    EXPECT_TRUE(Receive<gcMsgSynchronize>(syncBody, server).m_bValid);
    cGameRandGetState(seed, counter);
    EXPECT_EQ(seed, 1234u);
}

}  // namespace
