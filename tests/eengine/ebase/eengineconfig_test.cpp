// The engine configuration record: defaults, the display-mode table, the versions it reads, the
// frame step and present interval it applies, and the live record.
#include "eengine/ebase/eengineconfig.h"

#include <gtest/gtest.h>

#include <string>

#include "ccore/cfile.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctime.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/recordfile.h"
#include "common/scratchdir.h"
#include "eengine/ebase/evideoslots.h"

namespace {

// The present interval the configuration hands to the video layer's slot (no video layer here).
double s_fPresentInterval = 0.0;

// Records written to and read from object files; a trailer after each block shows that the reader
// ends exactly behind it. The frame step goes back to its start-up value, the slot to empty.
class EngineConfig : public cRecordFileTest {
protected:
    void SetUp() override {
        s_fPresentInterval = 0.0;
        eVideoSlots::Fill(nullptr, [](double seconds) { s_fPresentInterval = seconds; });
    }
    void TearDown() override {
        cTime::SetFrameStep(20);
        eVideoSlots::Fill(nullptr, nullptr);
    }
};

TEST_F(EngineConfig, DefaultsAndDisplayModes) {
    eConfigBase config;
    EXPECT_EQ(eConfigBase::Instance(), &config);
    EXPECT_EQ(config.GetPhysicsMemory(), 173212);
    int w = 0, h = 0;
    config.GetResolution(&w, &h);
    EXPECT_EQ(w * 10000 + h, 640 * 10000 + 480);
    config.m_nVirtualDisplayMode = 8;
    config.GetResolution(&w, &h);
    EXPECT_EQ(w * 10000 + h, 480 * 10000 + 272);
    config.m_nDisplayMode = 7;
    config.GetDisplaySize(&w, &h);
    EXPECT_EQ(w * 10000 + h, 1280 * 10000 + 720);
    // Indices from data outside the table take its first row.
    for (int index : {-1, 9, 0x7FFFFFFF}) {
        config.m_nDisplayMode = index;
        config.GetDisplaySize(&w, &h);
        EXPECT_EQ(w * 10000 + h, 640 * 10000 + 480) << index;
    }
}

TEST_F(EngineConfig, RoundTripAppliesSixtyHertz) {
    {
        eConfigBase config;
        config.m_nFrameRateMode = 1;
        config.m_bUseVirtualResolution = true;
        config.m_nVirtualDisplayMode = 5;
        config.m_fStickCursorSpeed = 0.5f;
        config.m_n3DChannels = 30;
        config.m_nCollisionConstraints = 7;
        WriteFile("config.obj", [&](cFile& file) { config.Write(file); });
    }
    EXPECT_EQ(eConfigBase::Instance(), nullptr);
    eConfigBase config;
    ASSERT_TRUE(ReadFile("config.obj", config));
    EXPECT_EQ(config.m_nFrameRateMode, 1);
    EXPECT_TRUE(config.m_bUseVirtualResolution);
    EXPECT_EQ(config.m_nVirtualDisplayMode, 5);
    EXPECT_EQ(config.m_fStickCursorSpeed, 0.5f);
    EXPECT_EQ(config.m_n3DChannels, 30);
    EXPECT_EQ(config.m_nCollisionConstraints, 7);
    EXPECT_EQ(cTime::GetFrameStep().GetTicks(), 10);
    EXPECT_EQ(s_fPresentInterval, 0.016683350016683352);

    // Made by id as the game configuration does; a second live record asserts.
    cLogCapture log;
    eConfigBase* copy = static_cast<eConfigBase*>(eConfigBase::Type()->New(&m_pool, nullptr));
    ASSERT_NE(copy, nullptr);
    copy->CopyFrom(&config);
    EXPECT_EQ(copy->m_nVirtualDisplayMode, 5);
    EXPECT_EQ(copy->m_nCollisionConstraints, 7);
    EXPECT_EQ(copy->m_fStickCursorSpeed, 0.5f);
    copy->~eConfigBase();
}

// Version 1 lacks fields 8-11 and 19-25, version 2 fields 23-25; frame-rate mode 2 runs at 30.
TEST_F(EngineConfig, OlderVersionsKeepDefaults) {
    for (uint32_t version : {1u, 2u, 3u}) {
        SCOPED_TRACE(version);
        WriteFile("config.obj", [&](cFile& file) {
            cWriteBlock block(file, version);
            block.WriteInt(2);
            block.WriteInt(1000);
            block.WriteInt(2000);
            block.WriteBool(true);
            block.WriteInt(8);
            block.WriteInt(16);
            block.WriteInt(12);
            for (float f : {1.0f, 60.0f, 0.5f, 900.0f, 333.0f}) block.WriteFloat(f);
            block.WriteU8(40);
            block.WriteU8(20);
            if (version >= 2) {
                for (int32_t n : {3, 4, 5}) block.WriteInt(n);
            }
            if (version >= 3) {
                for (int32_t n : {6, 7, 8}) block.WriteInt(n);
            }
            block.End();
        });
        cTime::SetFrameStep(10);
        eConfigBase config;
        ASSERT_TRUE(ReadFile("config.obj", config));
        EXPECT_EQ(config.m_nFrameRateMode, 2);
        EXPECT_EQ(config.m_nDynamicVertexCount, 1000);
        EXPECT_EQ(config.m_nVertexCacheCount, 2000);
        EXPECT_TRUE(config.m_bFullScreen);
        EXPECT_EQ(config.m_nDisplayMode, 8);
        EXPECT_EQ(config.m_nSafeAreaX + config.m_nSafeAreaY, 28);
        EXPECT_FALSE(config.m_bUseVirtualResolution);
        EXPECT_TRUE(config.m_bFitAspect && config.m_bVirtualScreenRect);
        EXPECT_EQ(config.m_nVirtualDisplayMode, 0);
        EXPECT_EQ(config.m_fReserved, 1.0f);
        EXPECT_EQ(config.m_fFieldOfView, 60.0f);
        EXPECT_EQ(config.m_fDrawDistance, 333.0f);
        EXPECT_EQ(config.m_nStickDeadZone, 40);
        EXPECT_EQ(config.m_nTriggerDeadZone, 20);
        EXPECT_EQ(config.m_fStickCursorSpeed, 0.12f);
        EXPECT_EQ(config.m_nStreamedChannels, version >= 2 ? 3 : 2);
        EXPECT_EQ(config.m_n3DChannels, version >= 2 ? 5 : 22);
        EXPECT_EQ(config.m_nAabbTreeNodes, version >= 3 ? 6 : 500);
        EXPECT_EQ(config.m_nCollisionConstraints, version >= 3 ? 8 : 1000);
        EXPECT_EQ(cTime::GetFrameStep().GetTicks(), 20);
        EXPECT_EQ(s_fPresentInterval, 0.033366700033366704);
    }
}

TEST_F(EngineConfig, UnknownVersionFailsAndKeepsDefaults) {
    for (uint32_t version : {0u, 5u}) {
        WriteFile("config.obj", [&](cFile& file) {
            cWriteBlock block(file, version);
            for (int i = 0; i < 30; ++i) block.WriteInt(1);
            block.End();
        });
        eConfigBase config;
        cLogCapture log;
        EXPECT_FALSE(ReadFile("config.obj", config));
        std::string message =
            "Read failed for object of type: [eConfigBase]. FileVersion: [" + std::to_string(version) + "/1]";
        EXPECT_TRUE(log.Contains(message)) << message;
        EXPECT_EQ(config.m_nDynamicVertexCount, 524288);
        EXPECT_EQ(config.m_nFrameRateMode, 0);
    }
}

// A block cut short keeps the reader inside it: the trailer behind it still reads back.
TEST_F(EngineConfig, TruncatedBlockStaysInside) {
    WriteFile("config.obj", [&](cFile& file) {
        cWriteBlock block(file, 4);
        block.WriteInt(1);
        block.WriteInt(77);
        block.End();
    });
    eConfigBase config;
    cLogCapture log;
    ReadFile("config.obj", config);
    EXPECT_EQ(config.m_nDynamicVertexCount, 77);
}

// A second record takes the live place; the first one's end leaves it there.
TEST_F(EngineConfig, SecondRecordKeepsTheLivePlace) {
    cLogCapture log;
    auto* first = new eConfigBase;
    eConfigBase second;
    EXPECT_TRUE(log.Asserted("s_pInstance == NULL"));
    EXPECT_EQ(eConfigBase::Instance(), &second);
    delete first;
    EXPECT_EQ(eConfigBase::Instance(), &second);
}

}  // namespace
