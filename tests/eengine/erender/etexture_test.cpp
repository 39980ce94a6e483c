// Textures over the video layer and the Direct3D 9 stand-in: records, the texture maps' platform
// block into a managed texture and back out through the writer, binding with sampler states, image
// paths, bump offset maps, injected device failures and the device lock.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "ccore/cfixedstring.h"
#include "ccore/clanguage.h"
#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"
#include "d3d9/d3d9.h"
#include "eengine/erender/ebumpoffsetmap.h"
#include "eengine/erender/etexturemapdata.h"
#include "etexturewriter.h"
#include "texturetestkit.h"

namespace {

// Fixture for the record tests: WriteRecords lays records end to end in a file, ReadMaps loads
// them into maps, and Level, Bind and StageTexture look at what reached the device. The helpers
// that touch device textures by Level or Bind take the device lock themselves.
class TextureTest : public cTextureVideoTest {
protected:
    void WriteRecords(const std::vector<cMapRecord>& records, const char* name = "maps.txr") {
        cFile file;
        ASSERT_TRUE(file.Create(Path(name).c_str()));
        for (const cMapRecord& r : records) r.Write(file);
        file.Close();
    }
    // Reads the file's records into the maps in order; the answers.
    std::vector<bool> ReadMaps(std::vector<eTextureMap*> maps, const char* name = "maps.txr") {
        // One open file serves the whole list, so each Read has to leave the position at the next
        // record. Tests use this by putting a good record after a bad one.
        cFile file;
        // EXPECT is needed here: the fatal ASSERT form returns without a value and does not
        // compile in a function that returns one.
        EXPECT_TRUE(file.Open(Path(name).c_str()));
        std::vector<bool> answers;
        for (eTextureMap* map : maps) answers.push_back(map->Read(file, &m_pool));
        file.Close();
        return answers;
    }
    // The bytes of a level of the map's texture.
    std::vector<uint8_t> Level(eTextureMap& map, UINT level, UINT* pitch = nullptr) {
        std::vector<uint8_t> bytes;
        // A map without platform data or without a texture gives an empty vector, which callers
        // can tell from a level of zeros.
        IDirect3DTexture9* texture = map.GetData() ? map.GetData()->pD3DTexture : nullptr;
        if (!texture) return bytes;
        D3DSURFACE_DESC desc{};
        D3DLOCKED_RECT locked{};
        eVideoPlatform::Lock(true);
        texture->GetLevelDesc(level, &desc);
        if (SUCCEEDED(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY))) {
            const bool dxt = desc.Format == D3DFMT_DXT1 || desc.Format == D3DFMT_DXT5;
            // DXT rows are rows of 4 x 4 blocks: a height of 8 gives (8 + 3) / 4 = 2, and heights
            // of 1 or 2 still give one.
            const UINT rows = dxt ? std::max(1u, (desc.Height + 3) / 4) : desc.Height;
            const uint8_t* bits = static_cast<const uint8_t*>(locked.pBits);
            // Whole pitches are copied, so for uncompressed formats the result may include padding
            // at the end of a row. Callers that care ask for the pitch.
            bytes.assign(bits, bits + size_t(locked.Pitch) * rows);
            if (pitch) *pitch = static_cast<UINT>(locked.Pitch);
            texture->UnlockRect(level);
        }
        eVideoPlatform::Lock(false);
        return bytes;
    }
    std::vector<uint8_t> FileBytes(const char* name) {
        std::vector<uint8_t> bytes;
        FILE* f = std::fopen(Path(name).c_str(), "rb");
        if (!f) return bytes;
        // The character stays an int until it has been compared with EOF; as a byte, 0xFF could be
        // mistaken for the end.
        for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
        return bytes;
    }
    void Bind(eTexture& texture, int stage) {
        eVideoPlatform::Lock(true);
        texture.Bind(stage, nullptr, nullptr);
        eVideoPlatform::Lock(false);
    }
    IDirect3DBaseTexture9* StageTexture(int stage) {
        IDirect3DBaseTexture9* texture = nullptr;
        Device()->GetTexture(static_cast<DWORD>(stage), &texture);
        // GetTexture adds a reference, dropped at once so that tests do not leak textures. The
        // pointer returned is not owned and serves for comparison.
        if (texture) texture->Release();
        return texture;
    }

    // Memory for what the maps read. As a fixture member it outlives the maps declared inside a
    // test body.
    cStaticMemPool m_pool{"TextureTest", 0x80000, 0};
};

// An 8 x 8 DXT1 map with its four levels: 32, 8, 2 and 0 stored bytes.
cMapRecord Dxt1Map() {
    // DXT1 takes half a byte per texel: 8 x 8 is 32, 4 x 4 is 8, 2 x 2 is 2, and 1 x 1 rounds down
    // to nothing. The counting bytes make each stored position recognisable.
    cMapRecord r;
    r.levels = 4;
    r.bytes = cCountingBytes(32 + 8 + 2);
    return r;
}

// Follows one record into a texture and back out to a file, checking each level on the way.
TEST_F(TextureTest, DxtLevelsHoldTheStoredBytesAndWriteBackByteEqual) {
    WriteRecords({Dxt1Map()}, "laid.txr");
    eTextureMap map;
    ASSERT_EQ(ReadMaps({&map}, "laid.txr"), std::vector<bool>{true});
    ASSERT_NE(map.GetData(), nullptr);
    ASSERT_NE(map.GetData()->pD3DTexture, nullptr);
    EXPECT_EQ(map.GetData()->pD3DTexture->GetLevelCount(), 4u);
    const std::vector<uint8_t> stored = Dxt1Map().bytes;
    EXPECT_EQ(Level(map, 0), std::vector<uint8_t>(stored.begin(), stored.begin() + 32));
    EXPECT_EQ(Level(map, 1), std::vector<uint8_t>(stored.begin() + 32, stored.begin() + 40));
    // 2 x 2 stores 2 bytes of its 8-byte block, 1 x 1 none: the rest is zero.
    EXPECT_EQ(Level(map, 2), (std::vector<uint8_t>{stored[40], stored[41], 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Level(map, 3), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(map.m_nReserved, 7);
    {
        cFile file;
        ASSERT_TRUE(file.Create(Path("written.txr").c_str()));
        map.Write(file);
        file.Close();
    }
    // Equality means the zeros that filled up the two smallest levels were not written out: their
    // records still hold 2 and 0 bytes.
    EXPECT_EQ(FileBytes("written.txr"), FileBytes("laid.txr"));
}

TEST_F(TextureTest, StoredLevelSizesAndMipFlag) {
    // The level sizes that hold part of a block or none; the rest of each block is zero.
    const struct {
        int8_t format;
        int16_t size;
        size_t stored, block;
    } cases[] = {{1, 1, 0, 8}, {1, 2, 2, 8}, {0, 2, 4, 16}, {2, 2, 16, 16}};
    // Stored size is texels times bytes per texel, rounded down: format 1 at 2 x 2 is 4 / 2 = 2,
    // format 0 is 4 * 1 = 4, format 2 is 4 * 4 = 16. The block column is what the device holds for
    // that level.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << int(c.format) << " size " << c.size);
        cMapRecord r;
        r.format = c.format;
        r.width = r.height = c.size;
        r.mipMapped = false;
        r.levels = 1;
        r.bytes = cCountingBytes(c.stored);
        WriteRecords({r});
        eTextureMap map;
        ReadMaps({&map});
        std::vector<uint8_t> expected = r.bytes;
        // Extends the stored bytes with zeros to the size the device holds.
        expected.resize(c.block, 0);
        EXPECT_EQ(Level(map, 0), expected);
    }
    // Not mip-mapped with four stored levels: one level, filled from the first; the next map reads.
    cMapRecord single = Dxt1Map();
    // The three levels that the texture does not use are still in the file. Reading must pass over
    // them, or the second map would start in the middle of this record.
    single.mipMapped = false;
    WriteRecords({single, Dxt1Map()});
    eTextureMap first, second;
    EXPECT_EQ(ReadMaps({&first, &second}), (std::vector<bool>{true, true}));
    ASSERT_NE(first.GetData(), nullptr);
    EXPECT_EQ(first.GetData()->pD3DTexture->GetLevelCount(), 1u);
    EXPECT_EQ(Level(first, 0), Level(second, 0));
}

TEST_F(TextureTest, LevelsAreCopiedAtThePitchAndNeverPastTheBlock) {
    // A8R8G8B8 rows of 3 texels: 12 bytes each, whatever the pitch.
    cMapRecord r;
    r.format = 2;
    r.width = 3;
    r.height = 2;
    r.mipMapped = false;
    r.levels = 1;
    // 3 x 2 texels of four bytes each.
    r.bytes = cCountingBytes(24);
    // A record that claims 4 levels of an 8 x 8 DXT1 map but holds only 20 bytes.
    cMapRecord truncated = Dxt1Map();
    // The first level alone needs 32 bytes, so the data runs out inside it.
    truncated.bytes.resize(20);
    WriteRecords({r, truncated, Dxt1Map()});
    eTextureMap argb, cut, next;
    EXPECT_EQ(ReadMaps({&argb, &cut, &next}), (std::vector<bool>{true, true, true}));
    UINT pitch = 0;
    const std::vector<uint8_t> level = Level(argb, 0, &pitch);
    // The pitch may be wider than the row, so the comparison takes just the first 12 bytes of each
    // row and steps by the pitch between them.
    ASSERT_GE(pitch, 12u);
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(std::vector<uint8_t>(level.begin() + row * pitch, level.begin() + row * pitch + 12),
                  std::vector<uint8_t>(r.bytes.begin() + row * 12, r.bytes.begin() + row * 12 + 12));
    std::vector<uint8_t> expected = truncated.bytes;
    // Twenty stored bytes, then twelve zeros. Level 1 is wholly zero, so nothing was taken from
    // the record that follows.
    expected.resize(32, 0);
    EXPECT_EQ(Level(cut, 0), expected);
    EXPECT_EQ(Level(cut, 1), std::vector<uint8_t>(8, 0));
    const std::vector<uint8_t> whole = Dxt1Map().bytes;
    // The record after the short one is read from its proper start.
    EXPECT_EQ(Level(next, 1), std::vector<uint8_t>(whole.begin() + 32, whole.begin() + 40));
}

// Four kinds of map end up without a texture to bind: no image, an unknown format, a zero width
// and a width too large. A good map comes last in the file.
TEST_F(TextureTest, BindingWithoutImageUnknownFormatOrUnusableSize) {
    cLogCapture log;
    cMapRecord noImage;
    noImage.hasImage = false;
    cMapRecord unknown = Dxt1Map();
    unknown.format = 5;
    cMapRecord empty = Dxt1Map();
    empty.width = 0;
    cMapRecord huge = Dxt1Map();
    huge.width = 32767;
    WriteRecords({noImage, unknown, empty, huge, Dxt1Map()});
    eTextureMap maps[5];
    // The answer is true for these too: Read reports whether the record could be read, not whether
    // a texture came of it.
    EXPECT_EQ(ReadMaps({&maps[0], &maps[1], &maps[2], &maps[3], &maps[4]}),
              (std::vector<bool>{true, true, true, true, true}));
    EXPECT_EQ(maps[0].GetData(), nullptr);
    EXPECT_TRUE(log.Contains("Unknown texture format: Rock"));
    // Once for the zero width and once for 32767.
    EXPECT_EQ(log.Count("is outside what the device takes: Rock"), 2);
    ASSERT_NE(maps[4].GetData(), nullptr);
    StartCallLog();
    for (int i = 0; i < 4; ++i) {
        // The good map is bound first so that stage 1 is occupied. The null seen afterwards must
        // then come from binding the textureless map, not from a stage that was empty already.
        Bind(maps[4], 1);
        ASSERT_NE(StageTexture(1), nullptr);
        Bind(maps[i], 1);
        EXPECT_EQ(StageTexture(1), nullptr) << i;
    }
    // The good map is bound four times and sends five sampler states each time; the other four
    // maps add none.
    EXPECT_EQ(Calls("SetSamplerState"), 4u * 5u);  // only the map with a texture
}

TEST_F(TextureTest, SamplerStatesInOrderForAddressModesAndFilters) {
    // Entries read (sampler, state, value). States 1 and 2 are the U and V address modes, where 1
    // wraps and 3 clamps; 5, 6 and 7 are the magnify, minify and mip filters, where 1 is point and
    // 2 linear. Mode 2 clamps U, mode 3 clamps V and mode 7 both. The mip filter follows the mip
    // flag, not the filter field.
    const struct {
        uint8_t mode, filter;
        bool mip;
        const char* states;
    } cases[] = {
        {0, 1, true, "1, 1) (0, 2, 1) (0, 5, 2) (0, 6, 2) (0, 7, 2)"},
        {2, 0, true, "1, 3) (0, 2, 1) (0, 5, 1) (0, 6, 1) (0, 7, 2)"},
        {3, 0, true, "1, 1) (0, 2, 3) (0, 5, 1) (0, 6, 1) (0, 7, 2)"},
        {7, 0, false, "1, 3) (0, 2, 3) (0, 5, 1) (0, 6, 1) (0, 7, 1)"},
    };
    for (const auto& c : cases) {
        cMapRecord r = Dxt1Map();
        r.addressMode = c.mode;
        r.filter = c.filter;
        r.mipMapped = c.mip;
        WriteRecords({r});
        eTextureMap map;
        ReadMaps({&map});
        StartCallLog();
        Bind(map, 0);
        std::string states;
        // The search text is 19 characters long, so at + 19 is where the state number begins, and
        // the entry runs to the end of its line. The prefix is put back for entries after the
        // first, matching the table. Stepping at by one keeps the next search from finding the
        // same call.
        for (size_t at = 0; (at = CallLog().find("SetSamplerState(0, ", at)) != std::string::npos; ++at)
            states += (states.empty() ? "" : " (0, ") +
                      CallLog().substr(at + 19, CallLog().find('\n', at) - at - 19);
        EXPECT_EQ(states, c.states) << "mode " << int(c.mode);
    }
}

TEST_F(TextureTest, ImagePaths) {
    eTextureMap rock, unnamed;
    // Both the folder and the extension are dropped.
    rock.SetNameFromFile("C:\\art\\Rock.tga");
    EXPECT_STREQ(rock.GetName(), "Rock");
    // The external path contains a language folder, so the text language is fixed before the paths
    // are compared.
    cLanguage::Set(cLanguage::TYPE_TEXT, 0);
    cFixedString path;
    // With both flags set the path gains a language and a platform folder; with them removed, the
    // same name gives the plain path.
    rock.AddFlags(cObject::OF_EXTERNAL | cObject::OF_PLATFORMSPECIFIC);
    rock.GetDataFilePath(0, path);
    EXPECT_STREQ(path.c_str(), "TGAs/eng/dtw/Rock.tga");
    rock.RemoveFlags(cObject::OF_EXTERNAL | cObject::OF_PLATFORMSPECIFIC);
    rock.GetDataFilePath(0, path);
    EXPECT_STREQ(path.c_str(), "TGAs/Rock.tga");
    EXPECT_TRUE(rock.NeedsDataFile());
    // Without a name the path comes back empty, replacing what the previous call left in the
    // string, and no data file is asked for.
    unnamed.GetDataFilePath(0, path);
    EXPECT_STREQ(path.c_str(), "");
    unnamed.GetImageFullPath(path);
    EXPECT_STREQ(path.c_str(), "");
    EXPECT_FALSE(unnamed.NeedsDataFile());
    eBumpOffsetMap wall;
    wall.SetName("Wall");
    wall.GetDataFilePath(0, path);
    // Bump offset maps have an image folder of their own.
    EXPECT_STREQ(path.c_str(), "HiResTGAs/Wall.tga");
}

TEST_F(TextureTest, BumpOffsetMapsReadWriteAndBindNothing) {
    eBumpOffsetMap source;
    source.m_fBumpScale = 0.25f;
    source.m_bBumpFlag = false;
    {
        cFile file;
        ASSERT_TRUE(file.Create(Path("bump.txr").c_str()));
        // Written twice so that the second map reads correctly only if the first stopped exactly
        // at the end of its record.
        source.Write(file);
        source.Write(file);
        file.Close();
    }
    eBumpOffsetMap first, second;
    {
        cFile file;
        ASSERT_TRUE(file.Open(Path("bump.txr").c_str()));
        EXPECT_TRUE(first.Read(file, &m_pool));
        EXPECT_TRUE(second.Read(file, &m_pool));
        file.Close();
    }
    EXPECT_EQ(second.m_fBumpScale, 0.25f);
    EXPECT_FALSE(second.m_bBumpFlag);
    WriteRecords({Dxt1Map()});
    eTextureMap map;
    ReadMaps({&map});
    // Puts a real texture on stage 2 first, so the null below shows that binding the bump map
    // cleared it.
    Bind(map, 2);
    cLogCapture log;
    Bind(first, 2);
    EXPECT_TRUE(log.Asserted("gc_bAssertFalse", "Bump offset not supported on DTW"));
    EXPECT_EQ(StageTexture(2), nullptr);
}

TEST_F(TextureTest, MissingPlatformBlocksAreReportedAndSkipped) {
    cLogCapture log;
    cMapRecord versionZero = Dxt1Map();
    // Two ways to lack usable platform data: a block whose version is 0, and no block at all. The
    // first raises an assertion, and both leave the map without data while Read still answers
    // true.
    versionZero.platformVersion = 0;
    cMapRecord none = Dxt1Map();
    none.platformBlock = false;
    WriteRecords({versionZero, none, Dxt1Map()});
    eTextureMap maps[3];
    EXPECT_EQ(ReadMaps({&maps[0], &maps[1], &maps[2]}), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(log.Asserted("gc_bAssertFalse",
                             "Platform read failed for object of type: [eTextureMap]. FileVersion: [0/1]"));
    EXPECT_EQ(maps[0].GetData(), nullptr);
    EXPECT_EQ(maps[1].GetData(), nullptr);
    // An 8 x 8 level of 32 bytes, read after both defective records.
    EXPECT_EQ(Level(maps[2], 0).size(), 32u);
    // A bump offset map with a version-0 platform block.
    {
        cFile file;
        ASSERT_TRUE(file.Create(Path("bump.txr").c_str()));
        eBumpOffsetMap bump;
        // Builds the record by hand because the platform block needs version 0: the base texture,
        // the flag and the scale come first, then the nested block, which is closed before the one
        // around it.
        cWriteBlock block(file, eBumpOffsetMap::VERSION);
        bump.eTexture::Write(file);
        block.WriteBool(true);
        block.WriteFloat(0.5f);
        cWriteBlock platform(file, 0);
        platform.End();
        block.End();
        // An ordinary record to show that the reader finds its place again.
        bump.Write(file);
        file.Close();
    }
    eBumpOffsetMap first, second;
    cFile file;
    ASSERT_TRUE(file.Open(Path("bump.txr").c_str()));
    EXPECT_TRUE(first.Read(file, &m_pool));
    EXPECT_TRUE(second.Read(file, &m_pool));
    file.Close();
    // The scale comes before the platform block, so it is kept although that block was refused.
    EXPECT_EQ(first.m_fBumpScale, 0.5f);
    EXPECT_TRUE(log.Asserted(
        "gc_bAssertFalse", "Platform read failed for object of type: [eBumpOffsetMap]. FileVersion: [0/1]"));
}

TEST_F(TextureTest, WrongVersionsReportTheOldestRead) {
    // A map record carries two versions, its own and that of the texture part inside it. The
    // second number in a message is the oldest version accepted, so texture version 3 is refused
    // as too new and still reported against 2.
    const struct {
        uint32_t mapVersion, textureVersion;
        const char* message;
    } cases[] = {
        {3, 1, "Read failed for object of type: [eTexture]. FileVersion: [1/2]"},
        {3, 3, "Read failed for object of type: [eTexture]. FileVersion: [3/2]"},
        {2, 2, "Read failed for object of type: [eTextureMap]. FileVersion: [2/3]"},
    };
    for (const auto& c : cases) {
        cLogCapture log;
        cMapRecord bad = Dxt1Map();
        bad.mapVersion = c.mapVersion;
        bad.textureVersion = c.textureVersion;
        WriteRecords({bad, Dxt1Map()});
        eTextureMap first, second;
        // The bad record is refused and the good one behind it still reads, whichever of the two
        // versions was wrong.
        EXPECT_EQ(ReadMaps({&first, &second}), (std::vector<bool>{false, true})) << c.message;
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        EXPECT_EQ(first.GetData(), nullptr);
    }
    cLogCapture log;
    {
        cFile file;
        ASSERT_TRUE(file.Create(Path("bump.txr").c_str()));
        // An empty block is enough, since the version is refused before any field is needed.
        cWriteBlock block(file, 1);
        block.End();
        file.Close();
    }
    eBumpOffsetMap bump;
    cFile file;
    ASSERT_TRUE(file.Open(Path("bump.txr").c_str()));
    EXPECT_FALSE(bump.Read(file, &m_pool));
    file.Close();
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eBumpOffsetMap]. FileVersion: [1/2]"));
}

TEST_F(TextureTest, InjectedDeviceFailures) {
    cLogCapture log;
    WriteRecords({Dxt1Map(), Dxt1Map(), Dxt1Map()});
    // Arms one failure for the next CreateTexture. Just one map is read in this pass, so the
    // failure lands on it.
    ASSERT_TRUE(PlatD3D9FailNext("CreateTexture", E_OUTOFMEMORY));
    eTextureMap failed, partial, next;
    EXPECT_EQ(ReadMaps({&failed}), std::vector<bool>{true});
    EXPECT_TRUE(log.Asserted("m_pData->pD3DTexture != NULL"));
    // The platform data exists although its texture does not, so a null texture pointer is a state
    // that users of the map must expect.
    ASSERT_NE(failed.GetData(), nullptr);
    EXPECT_EQ(failed.GetData()->pD3DTexture, nullptr);
    // Reading again: the second level's surface cannot be had; the others are filled.
    cFile file;
    ASSERT_TRUE(file.Open(Path("maps.txr").c_str()));
    // Reads into the map that failed before; this also moves the file on to the second record.
    EXPECT_TRUE(failed.Read(file, &m_pool));
    // Queued results are used in order: the first GetSurfaceLevel succeeds for level 0, the second
    // fails for level 1. They are queued after the read above because that read would have used
    // them up.
    ASSERT_TRUE(PlatD3D9FailNext("GetSurfaceLevel", D3D_OK));
    ASSERT_TRUE(PlatD3D9FailNext("GetSurfaceLevel", D3DERR_INVALIDCALL));
    EXPECT_TRUE(partial.Read(file, &m_pool));
    EXPECT_TRUE(next.Read(file, &m_pool));
    file.Close();
    EXPECT_TRUE(log.Asserted("pSurface != NULL"));
    EXPECT_EQ(Level(partial, 0), Level(next, 0));
    // The level that failed holds zeros, and level 2 below shows that filling went on after it.
    EXPECT_EQ(Level(partial, 1), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(Level(partial, 2), Level(next, 2));
}

TEST_F(TextureTest, ReadOnAnotherThreadWaitsForTheDeviceLock) {
    WriteRecords({Dxt1Map()});
    cLogCapture log;
    eTextureMap map;
    std::atomic<bool> done{false};
    // Counted before the loader starts, so any texture it created while locked out would show as a
    // difference.
    const UINT created = Calls("CreateTexture");
    eVideoPlatform::Lock(true);
    std::thread loader([&] {
        ReadMaps({&map});
        done = true;
    });
    // The loader cannot have created its texture while this thread holds the lock.
    for (int i = 0; i < 50 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A loader that is slow to start passes this check too; the wait of up to about 50 ms gives a
    // loader that ignores the lock time to be caught.
    EXPECT_FALSE(done);
    EXPECT_EQ(PlatD3D9CountCalls(eVideoPlatform::GetDevice(), "CreateTexture"), created);
    // This must come before the join: the loader needs the lock to finish, so joining while
    // holding it would hang both threads.
    eVideoPlatform::Lock(false);
    loader.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(Level(map, 0).size(), 32u);
    // Waiting for the lock raised no assertion.
    EXPECT_TRUE(log.Assertions().empty());
}

TEST_F(TextureTest, CopiesTakeTheFieldsButNotTheTexture) {
    WriteRecords({Dxt1Map()});
    eTextureMap source, copy;
    ReadMaps({&source});
    // Set by hand so that the copy of the flags can be seen through IsVirtual.
    source.m_nTextureFlags = eTexture::TEXTUREFLAG_VIRTUAL;
    copy.CopyFrom(&source);
    EXPECT_STREQ(copy.GetName(), "Rock");
    EXPECT_EQ(copy.m_nWidth, 8);
    EXPECT_EQ(copy.m_nReserved, 7);
    EXPECT_TRUE(copy.IsVirtual());
    // The texture stays with the source; a copy starts without platform data and does not share
    // it.
    EXPECT_EQ(copy.GetData(), nullptr);
    float rect[4];
    copy.GetTexCoordRect(rect);
    // Packs the four values into one number: 0 + 0 * 10 + 1 * 100 + 1 * 1000 = 1100 stands for the
    // rectangle (0, 0, 1, 1).
    EXPECT_EQ(rect[0] + rect[1] * 10 + rect[2] * 100 + rect[3] * 1000, 1100.0f);
}

// The GL backend at 64 x 64: a texture map drawn one texel a pixel over the screen.
class TextureImageTest : public TextureTest {
protected:
    bool UseGL() const override { return true; }
    // The screen matches the 64 x 64 texture drawn on it, so a pixel can be compared with a single
    // texel.
    const char* CommandLine() const override { return "/width 64 /height 64"; }

    // The layout has to agree with the vertex format given in Draw: position, diffuse colour, then
    // one pair of texture coordinates.
    struct Vertex {
        float x, y, z;
        DWORD colour;
        float u, v;
    };

    // Draws the texture over the whole screen and returns the back buffer, one DWORD a pixel, row
    // by row.
    std::vector<DWORD> Draw(eTexture& texture) {
        eVideoPlatform::BeginScene();
        IDirect3DDevice9* device = eVideoPlatform::GetDevice();
        // Opaque green shows up wherever the quad fails to cover the screen.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // Stage 0 passes the texture's colour and alpha through unchanged and stage 1 ends the
        // chain, so the vertex colour has no part in the result.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        eVideoPlatform::SetTexture(&texture, 0);
        // Half a pixel up and left puts texel centres on pixel centres.
        const float h = 1.0f / 64.0f;
        // The screen is 2 units wide over 64 pixels, so half a pixel is 1/64. The corners run top
        // left, top right, bottom left, bottom right, the order a two-triangle strip needs.
        const Vertex quad[4] = {{-1 - h, 1 + h, 0.5f, 0xFFFFFFFF, 0, 0},
                                {1 - h, 1 + h, 0.5f, 0xFFFFFFFF, 1, 0},
                                {-1 - h, -1 + h, 0.5f, 0xFFFFFFFF, 0, 1},
                                {1 - h, -1 + h, 0.5f, 0xFFFFFFFF, 1, 1}};
        const DWORD fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
        IDirect3DVertexBuffer9* vb = nullptr;
        EXPECT_EQ(device->CreateVertexBuffer(sizeof(quad), 0, fvf, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
        void* data = nullptr;
        vb->Lock(0, 0, &data, 0);
        std::memcpy(data, quad, sizeof(quad));
        vb->Unlock();
        device->SetFVF(fvf);
        device->SetStreamSource(0, vb, 0, sizeof(Vertex));
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        // The stream is cleared so that the device lets go of the buffer before the last reference
        // is released.
        device->SetStreamSource(0, nullptr, 0, 0);
        vb->Release();
        eVideoPlatform::EndScene();
        std::vector<DWORD> pixels(64 * 64);
        eVideoPlatform::Lock(true);
        IDirect3DSurface9* back = nullptr;
        eVideoPlatform::GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        // The third argument is the row length in bytes of the destination: 64 pixels of four
        // bytes.
        EXPECT_TRUE(PlatD3D9ReadSurface(back, pixels.data(), 64 * 4));
        // GetBackBuffer added a reference, which has to be given back.
        back->Release();
        eVideoPlatform::Lock(false);
        return pixels;
    }
};

TEST_F(TextureImageTest, DxtCheckerWithMipsDrawsItsLevelZero) {
    eImageRGBA checker(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* t = checker.At(x, y);
            // Squares of 8 texels, on where the sum of the square's column and row is odd. The two
            // colours have unequal red and blue, so swapped channels would show.
            const bool on = ((x / 8) + (y / 8)) & 1;
            t[0] = on ? 240 : 16;
            t[1] = on ? 200 : 40;
            t[2] = on ? 32 : 180;
            t[3] = 255;
        }
    {
        eTextureMap source;
        source.SetName("Checker");
        source.m_nFormat = eTexture::FORMAT_DXT1;
        // Point filtering keeps neighbouring texels out of each pixel.
        source.m_bFilter = 0;
        cFile file;
        ASSERT_TRUE(file.Create(Path("checker.txr").c_str()));
        eWriteTextureMap(file, source, checker);
        file.Close();
    }
    eTextureMap map;
    ASSERT_EQ(ReadMaps({&map}, "checker.txr"), std::vector<bool>{true});
    ASSERT_NE(map.GetData(), nullptr);
    // 64, 32, 16, 8, 4, 2 and 1 make seven levels.
    EXPECT_EQ(map.GetData()->pD3DTexture->GetLevelCount(), 7u);
    eImageRGBA expected(64, 64);
    // DXT1 loses some colour precision, so the screen is compared with the checker after encoding
    // and decoding, not with the original.
    eDxtDecode(eDxtEncode(checker, false).data(), false, expected);
    const std::vector<DWORD> pixels = Draw(map);
    int worst = 0;
    for (int i = 0; i < 64 * 64; ++i) {
        const uint8_t* e = &expected.texels[size_t(i) * 4];
        const DWORD p = pixels[i];
        // Pixels hold red in bits 16 to 23, while the image stores red as its first byte; this
        // puts the channels in the image's order. Alpha is left out of the comparison.
        const int got[3] = {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(got[k] - e[k]));
    }
    // One step of difference in a channel is allowed, for rounding; the worst channel of the whole
    // screen decides.
    EXPECT_LE(worst, 1);
}

}  // namespace
