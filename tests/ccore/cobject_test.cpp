/*
 * Tests the object model from type registration to files on disk: paths, saving and loading,
 * header peeking, flags, cloning, handles and owner chains. Objects sit in groups, groups in a
 * factory, and an object without a file of its own passes questions such as editability and
 * dirtiness up that chain. The file tests either save through the objects or write blocks by hand,
 * then compare raw bytes at fixed offsets or read them back. The fixture gives each test two
 * groups in one factory, and a second factory serves as reader where a file must be loaded under
 * the same GUID.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "ccore/ccore.h"
#include "ccore/cfixedstring.h"
#include "ccore/clanguage.h"
#include "ccore/cobjectfileheader.h"
#include "common/logcapture.h"
#include "objecttestfixture.h"

namespace {

// Adds an asset group, whose objects have files of their own, and a thing group, whose objects do
// not, to the factory of the base fixture.
class Object : public ObjectModelTest {
protected:
    void SetUp() override {
        // The base set-up must come first, as the groups are added to its factory.
        ObjectModelTest::SetUp();
        m_pAssets = m_pFactory->AddGroup<cTestAssetGroup>();
        m_pThings = m_pFactory->AddGroup<cTestThingGroup>();
    }
    void TearDown() override {
        // The text language is global state and FilePaths switches it to French, so it is put back
        // here for the tests that follow.
        cLanguage::Set(cLanguage::TYPE_TEXT, cLanguage::ENGLISH);
        ObjectModelTest::TearDown();
    }
    std::string FileOf(const cObject* object) const {
        cFixedString path;
        object->GetFilePath(path);
        return path.c_str();
    }

    cTestAssetGroup* m_pAssets = nullptr;
    cTestThingGroup* m_pThings = nullptr;
};

TEST_F(Object, Registration) {
    const cType* type = cType::Get(3);
    ASSERT_EQ(type, cObject::Type());
    EXPECT_STREQ(type->GetTypeName(), "cObject");
    EXPECT_STREQ(type->GetDisplayName(), "Object");
    EXPECT_EQ(type->GetParent(), cNamed::Type());
    // cObject is registered only as a parent type, so it cannot be created by its id.
    EXPECT_FALSE(type->CanCreate());
    cTestThing thing;
    EXPECT_EQ(cObject::Cast(&thing), &thing);
    cNamed named;
    // cObject derives from cNamed, so a plain cNamed is not a cObject and the cast gives null.
    EXPECT_EQ(cObject::Cast(&named), nullptr);
    EXPECT_EQ(cObject::Cast(static_cast<cBase*>(nullptr)), nullptr);
}

TEST_F(Object, FilePaths) {
    const std::string root = m_dir.Path();
    // The language folder is part of the expected paths, so its code is asked for instead of
    // written out.
    const std::string french = cLanguage::GetCode(cLanguage::FRENCH);
    cLanguage::Set(cLanguage::TYPE_TEXT, cLanguage::FRENCH);
    struct Case {
        cGUID guid;
        bool platform, language;
        std::string path;
    } cases[] = {
        {{1, 2}, true, false, root + "/Textures/dtw/0000000100000002.txr"},
        {{0xABCDEF01, 0x10}, false, false, root + "/Textures/ABCDEF0100000010.txr"},
        {{1, 2}, false, true, root + "/Textures/" + french + "/0000000100000002.txr"},
        {{1, 2}, true, true, root + "/Textures/dtw/" + french + "/0000000100000002.txr"},
    };
    // The platform folder comes before the language folder, and the file name is the two GUID
    // halves as eight upper-case hex digits each: 0xABCDEF01 and 0x10 give ABCDEF0100000010.
    for (const Case& c : cases) {
        cFixedString path;
        cObject::BuildFilePath(path, cTestAsset::Type(), c.guid, c.platform, c.language);
        EXPECT_EQ(path.c_str(), c.path);
    }
    cFixedString loc;
    // The localized path always has the language folder and ends in .loc, whatever extension the
    // type itself uses.
    cObject::BuildLocalizedPath(loc, cTestFactory::Type(), cGUID(0xFAC, 1));
    EXPECT_EQ(loc.c_str(), root + "/Factories/" + french + "/00000FAC00000001.loc");

    // The object's own path follows its flags.
    cTestAsset asset;
    ASSERT_TRUE(m_pAssets->AddObject(&asset, cGUID(1, 2), true, false));
    EXPECT_EQ(FileOf(&asset), cases[0].path);
    asset.AddFlags(cObject::OF_LOCALIZED);
    // Setting the flag is enough to move the path from the first expected form to the last;
    // nothing about the path is stored in the object.
    EXPECT_EQ(FileOf(&asset), cases[3].path);
}

TEST_F(Object, PlatformNames) {
    const char* names[] = {"pc", "gc", "xbox", "ps2", "psp", "dtw", "ps3", "x360", "wii"};
    for (int id = 0; id < 9; ++id) EXPECT_STREQ(cCore::GetPlatformName(id), names[id]);
    EXPECT_EQ(cCore::GetPlatformName(-1), nullptr);
    EXPECT_EQ(cCore::GetPlatformName(9), nullptr);
    EXPECT_STREQ(cCore::GetPlatformName(cCore::GetPlatform()), "dtw");
}

TEST_F(Object, SaveWritesTheLayoutAndLoadRestoresIt) {
    cTestAsset* rock = Make<cTestAsset>(m_pAssets, cGUID(0x11, 0x22), "Rock", 77);
    rock->SetLoadSize(0x1234);
    ASSERT_TRUE(SaveObject(rock));
    EXPECT_FALSE(rock->IsDirty());
    // Read after saving, so it is the revision that went into the file.
    const uint16_t revision = rock->GetRevision();

    std::vector<uint8_t> bytes = Bytes(FileOf(rock));
    // The checks below read words at fixed offsets up to 92, so a short file has to stop the test
    // here.
    ASSERT_GE(bytes.size(), 100u);
    EXPECT_EQ(Word(bytes, 0), cFile::MAGICNUMBER_FILE);
    EXPECT_EQ(Word(bytes, 28), 2u);  // header block version
    // The first word of the header's data is its own offset in the file, which is what tells a
    // header from an ordinary record.
    EXPECT_EQ(Word(bytes, 32), 32u);
    EXPECT_EQ(Word(bytes, 36), revision);
    EXPECT_EQ(Word(bytes, 40), 0x11u);
    EXPECT_EQ(Word(bytes, 44), 0x22u);
    // The name takes 28 bytes: its size, 20 characters of buffer and one more word. That puts the
    // type id at 48 + 28 = 76.
    EXPECT_EQ(Word(bytes, 48), 20u);  // the name record
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[52])), "Rock");
    EXPECT_EQ(Word(bytes, 76), uint32_t(TESTTYPE_ASSET));
    // The header value comes before the load size, so version 2 only appends a field and the
    // version-1 offsets still hold.
    EXPECT_EQ(Word(bytes, 80), 0u);
    EXPECT_EQ(Word(bytes, 84), 0x1234u);
    EXPECT_EQ(Word(bytes, 88), cWriteBlock::MAGICNUMBER_END);
    EXPECT_EQ(Word(bytes, 92), cWriteBlock::MAGICNUMBER_BEGIN);  // the object's own record
    // The file closes with the end mark of the outer block followed by the end mark of the file.
    EXPECT_EQ(Word(bytes, bytes.size() - 8), cWriteBlock::MAGICNUMBER_END);
    EXPECT_EQ(Word(bytes, bytes.size() - 4), cFile::MAGICNUMBER_END_FILE);

    cTestAssetGroup* readerAssets = m_pReader->AddGroup<cTestAssetGroup>();
    // The same GUID leads to the same file, while the empty name and the dirty flag set next make
    // it visible that Load restores the one and clears the other.
    cTestAsset* copy = Make<cTestAsset>(readerAssets, cGUID(0x11, 0x22), "");
    copy->AddFlags(cObject::OF_DIRTY);
    cLogCapture log;
    ASSERT_TRUE(copy->Load());
    EXPECT_STREQ(copy->GetName(), "Rock");
    EXPECT_EQ(copy->m_nValue, 77);
    EXPECT_EQ(copy->GetRevision(), revision);
    EXPECT_TRUE(copy->IsNetworked());
    EXPECT_FALSE(copy->IsDirty());
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(log.Assertions().empty());
}

TEST_F(Object, FileHeaders) {
    // A version-1 header has no load size; the header value is its last field.
    const std::string path = m_dir / "Textures/0000000500000006.txr";
    // The file is written by hand here, without Save, so its folder has to be made first.
    cCore::CreateDirectories(path.c_str());
    {
        cFile file;
        ASSERT_TRUE(file.Create(path.c_str()));
        cWriteBlock outer(file, 1);
        {
            // The inner braces end the header block before the object's record is written, so the
            // two follow each other inside the outer block.
            cWriteBlock header(file, 1);
            // 32 is the offset at which this very word lands, as the layout test above shows for a
            // saved file.
            header.WriteU32(32);
            header.WriteInt(0x4321);
            header.WriteGUID(cGUID(5, 6));
            header.WriteName(cName("Old"));
            header.WriteInt(TESTTYPE_ASSET);
            header.WriteInt(99);
        }
        cTestAsset data;
        data.SetName("Old");
        data.m_nValue = 5;
        data.Write(file);
        // The outer block is ended explicitly because the file is closed while the block is still
        // in scope.
        outer.End();
        file.Close();
    }
    cObjectFileHeader header;
    ASSERT_TRUE(cObject::PeekFileHeader(path.c_str(), header));
    EXPECT_EQ(header.guid, cGUID(5, 6));
    EXPECT_STREQ(header.name.c_str(), "Old");
    EXPECT_EQ(header.nTypeId, TESTTYPE_ASSET);
    EXPECT_EQ(header.nRevision, 0x4321);
    // A version-1 header has nothing to read for the load size, so it is reported as 0.
    EXPECT_EQ(header.nLoadSize, 0u);
    EXPECT_EQ(header.nHeaderValue, 99);

    cTestAsset* old = Make<cTestAsset>(m_pAssets, cGUID(5, 6), "");
    EXPECT_TRUE(old->Load());
    EXPECT_EQ(old->m_nValue, 5);
    EXPECT_EQ(old->GetRevision(), 0x4321);

    // A version-2 header gives the load size; a missing file gives nothing.
    old->SetLoadSize(640);
    // Saving goes to the same path and replaces the version-1 file with one whose header is
    // version 2.
    ASSERT_TRUE(SaveObject(old));
    ASSERT_TRUE(cObject::PeekFileHeader(path.c_str(), header));
    EXPECT_EQ(header.nLoadSize, 640u);
    EXPECT_EQ(header.nRevision, old->GetRevision());
    EXPECT_FALSE(cObject::PeekFileHeader((m_dir / "none.txr").c_str(), header));
}

// A header's first word is its own offset and its type is registered: a plain version-1 record,
// or a header that breaks either, reads as no header.
TEST_F(Object, AFileHeaderIsToldFromAPlainRecord) {
    // Each row after the first breaks one condition: an offset word that is not 32, a revision
    // that does not fit in 16 bits, type id 0, and a type id that is not registered.
    struct Case {
        uint32_t offset;
        int32_t revision;
        int32_t typeId;
        bool header;
    } cases[] = {{32, 7, TESTTYPE_ASSET, true},
                 {0, 7, TESTTYPE_ASSET, false},
                 {32, 0x10000, TESTTYPE_ASSET, false},
                 {32, 7, 0, false},
                 {32, 7, TESTTYPE_NEVERREGISTERED, false}};
    const std::string path = m_dir / "Textures/0000000500000007.txr";
    cCore::CreateDirectories(path.c_str());
    for (const Case& c : cases) {
        {
            cFile file;
            ASSERT_TRUE(file.Create(path.c_str()));
            cWriteBlock outer(file, 1);
            cWriteBlock header(file, 1);
            header.WriteU32(c.offset);
            header.WriteInt(c.revision);
            header.WriteGUID(cGUID(5, 7));
            header.WriteName(cName("Plain"));
            header.WriteInt(c.typeId);
            header.WriteInt(3);
            // The blocks are ended from the inside out, and both before the file is closed.
            header.End();
            outer.End();
            file.Close();
        }
        cLogCapture log;
        cObjectFileHeader header;
        EXPECT_EQ(cObject::PeekFileHeader(path.c_str(), header), c.header) << c.offset << " " << c.typeId;
        // Rejecting a header is a normal answer, so it must not assert.
        EXPECT_TRUE(log.Assertions().empty());
    }
}

TEST_F(Object, LoadOfAMissingFileFailsQuietly) {
    cTestAsset* ghost = Make<cTestAsset>(m_pAssets, cGUID(8, 9), "Ghost");
    cLogCapture log;
    EXPECT_FALSE(ghost->Load());
    EXPECT_FALSE(ghost->IsNetworked());
    // A missing file may be mentioned at information level, but not as a warning or an error.
    for (const cLogCapture::Line& line : log.Lines()) EXPECT_EQ(line.level, LOG_INFO) << line.text;
    EXPECT_TRUE(log.Assertions().empty());
}

TEST_F(Object, EditableAndPlaceholders) {
    cTestAsset* plain = Make<cTestAsset>(m_pAssets, cGUID(1, 1), "Plain");
    cTestAsset* locked = Make<cTestAsset>(m_pAssets, cGUID(1, 2), "Locked");
    locked->AddFlags(cObject::OF_LOCKED);
    cTestAsset* stub = Make<cTestAsset>(m_pAssets, cGUID(1, 3), "Stub");
    stub->AddFlags(cObject::OF_PLACEHOLDER);
    cTestAsset* readOnly = Make<cTestAsset>(m_pAssets, cGUID(1, 4), "ReadOnly");
    // The file has to exist before its permissions can be changed.
    ASSERT_TRUE(SaveObject(readOnly));
    // Takes away write permission, which alone makes the object uneditable: no flag is set on it.
    chmod(FileOf(readOnly).c_str(), 0444);

    EXPECT_TRUE(plain->IsEditable());
    EXPECT_FALSE(locked->IsEditable());
    EXPECT_FALSE(stub->IsEditable());
    EXPECT_FALSE(readOnly->IsEditable());

    // A placeholder saves nothing and succeeds.
    stub->AddFlags(cObject::OF_DIRTY);
    // Save reports success although no file appears; the dirty flag is set first so that there
    // would be a reason to write.
    EXPECT_TRUE(stub->Save());
    EXPECT_TRUE(Bytes(FileOf(stub)).empty());

    // A class without own files asks its owner: the group, then the factory.
    cTestThing* thing = Make<cTestThing>(m_pThings, cGUID(2, 1), "Thing");
    EXPECT_TRUE(thing->IsEditable());
    // Locking the factory is enough: the thing carries no lock of its own and gets its answer
    // through its group.
    m_pFactory->AddFlags(cObject::OF_LOCKED);
    EXPECT_FALSE(thing->IsEditable());
}

TEST_F(Object, SetDirtyMarksTheFileKeeper) {
    cTestAsset* asset = Make<cTestAsset>(m_pAssets, cGUID(3, 1), "Asset");
    // SetDirty returns the object it marked, which is the asset itself because it has its own
    // file.
    EXPECT_EQ(asset->SetDirty(), asset);
    EXPECT_TRUE(asset->IsDirty());

    cTestThing* thing = Make<cTestThing>(m_pThings, cGUID(3, 2), "Thing");
    // The thing is stored in the factory's file, so the factory is marked and returned and the
    // thing stays clean.
    EXPECT_EQ(thing->SetDirty(), m_pFactory);
    EXPECT_FALSE(thing->IsDirty());
    EXPECT_TRUE(m_pFactory->IsDirty());

    cLogCapture log;
    asset->AddFlags(cObject::OF_LOCKED);
    // Marking a locked object is a caller's mistake and asserts.
    asset->SetDirty();
    EXPECT_TRUE(log.Asserted("IsEditable( )"));
}

TEST_F(Object, RecordVersionsAndStoredFlags) {
    struct Case {
        uint32_t version;
        uint16_t stored;
        bool stripped;
        uint16_t before, after;
    } cases[] = {
        {1, 0, false, 0x0021, 0x0021},       // version 1 leaves the 0x0060 flags
        {2, 0x0040, false, 0x0021, 0x0041},  // version 2 replaces them
        {2, 0xFFFF, false, 0x0000, 0x0060},  // other stored bits are not taken
        {1, 0, true, 0x0000, 0x0001},        // a stripped file leaves the object dirty
    };
    // Version 2 clears the 0x0060 bits and then takes them from the file: 0x0021 becomes 0x0001,
    // and with 0x0040 stored it ends as 0x0041. A stored 0xFFFF adds just 0x0060, so a file cannot
    // set the other flags.
    for (const Case& c : cases) {
        const std::string path = m_dir / "record.obj";
        WriteBlockFile(path, [&](cWriteBlock& outer) {
            // Imitates the record of cObject: a block holding the cNamed record and, from version
            // 2 on, the flags after it.
            cWriteBlock block(outer.GetFile(), c.version);
            cNamed named;
            named.SetName("Stored");
            named.Write(outer.GetFile());
            if (c.version >= 2) block.WriteU16(c.stored);
        });
        // Stripping works on a finished file, so it follows the writing.
        if (c.stripped) Strip(path);
        cTestThing thing;
        thing.AddFlags(c.before);
        // The qualified call reads just the cObject part, as the file holds no record of the
        // derived class.
        ReadBlockFile(path,
                      [&](cReadBlock& block) { EXPECT_TRUE(thing.cObject::Read(block.GetFile(), &m_pool)); });
        EXPECT_EQ(thing.GetFlags(), c.after) << c.version << " " << c.stripped;
        EXPECT_STREQ(thing.GetName(), "Stored");
    }

    // The record written carries only the stored flags.
    cTestThing source;
    // Sets two flags that are stored and two that are not, so the word in the file shows that
    // dirty and locked are left out.
    source.AddFlags(cObject::OF_DIRTY | cObject::OF_LOCKED | cObject::OF_STORED | cObject::OF_KEPT);
    const std::string path = m_dir / "written.obj";
    WriteBlockFile(path, [&](cWriteBlock& block) { source.cObject::Write(block.GetFile()); });
    std::vector<uint8_t> bytes = Bytes(path);
    EXPECT_EQ(Word(bytes, 28), 2u);
    // cObject block (20), cNamed block (32), its name (44..72) and end (72), then the flags.
    EXPECT_EQ(Word(bytes, 76) & 0xFFFF, 0x0060u);
}

TEST_F(Object, AssignmentCopiesTheNameAndAddsTheStoredFlag) {
    cTestThing* target = Make<cTestThing>(m_pThings, cGUID(4, 1), "Target");
    cTestThing source;
    source.SetName("Source");
    source.SetGUID(cGUID(9, 9));
    source.AddFlags(cObject::OF_STORED | cObject::OF_LOCKED | cObject::OF_DIRTY);
    // Kept from before the assignment, to show that the object is still reachable by the same
    // handle afterwards.
    const cHandle handle = target->GetHandle();
    *target = source;
    EXPECT_STREQ(target->GetName(), "Source");
    // Of the source's flags only the stored one arrives; locked and dirty are not copied.
    EXPECT_EQ(target->GetFlags(), cObject::OF_STORED | cObject::OF_KEPT);
    // The identity stays with the target: its GUID, its handle and its place in the group are not
    // touched by assignment.
    EXPECT_EQ(target->GetGUID(), cGUID(4, 1));
    EXPECT_EQ(target->GetHandle(), handle);
    EXPECT_EQ(m_pThings->GetFirst(), target);
}

TEST_F(Object, CloneGoesIntoThePoolsFactory) {
    cTestAsset* asset = Make<cTestAsset>(m_pAssets, cGUID(5, 1), "Original", 12);
    // No owner is given, so the clone finds the factory through the pool and joins the group for
    // its type there, right after the original.
    cBase* clone = asset->Clone(&m_pool, nullptr);
    ASSERT_NE(clone, nullptr);
    cTestAsset* copy = DynamicCast<cTestAsset>(clone);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetOwner(), m_pAssets);
    EXPECT_EQ(copy->m_nValue, 12);
    EXPECT_STREQ(copy->GetName(), "Original");
    EXPECT_TRUE(copy->GetGUID().IsValid());
    // The clone needs a GUID of its own, since the original is still registered under the old one.
    EXPECT_NE(copy->GetGUID(), asset->GetGUID());
    EXPECT_EQ(m_pAssets->GetNext(asset), copy);

    // A pool without a factory gives the clone nowhere to go, so the call asserts and returns
    // null.
    cStaticMemPool bare("Bare", 0x1000, 0);
    cLogCapture log;
    EXPECT_EQ(asset->Clone(&bare, nullptr), nullptr);
    EXPECT_TRUE(log.Asserted("pFactory != NULL"));
}

TEST_F(Object, ForEachMarksOnlyRegisteredObjects) {
    cTestThing* registered = Make<cTestThing>(m_pThings, cGUID(6, 1), "Registered");
    cTestThing loose;
    registered->ForEach(0x0801, nullptr, nullptr, 0, 0);
    loose.ForEach(0x0801, nullptr, nullptr, 0, 0);
    // Of the mark 0x0801 the bit 0x0800 is set and 0x0001 is not, so a marking pass cannot make an
    // object dirty. The mask leaves out the object's other flags.
    EXPECT_EQ(registered->GetFlags() & 0xFE01, 0x0800);
    // An object that was never added to a group is not marked at all.
    EXPECT_EQ(loose.GetFlags(), 0);
    EXPECT_TRUE(registered->HasFlags(0x0800));
    EXPECT_FALSE(registered->HasFlags(0x1000 | cObject::OF_KEPT));

    int visits = 0;
    // The callback captures nothing, so the counter reaches it as an address in the user argument.
    auto count = [](cBase*, cBase*, uintptr_t user) {
        ++*reinterpret_cast<int*>(user);
        return true;
    };
    EXPECT_TRUE(registered->ForEach(0x1000, nullptr, count, reinterpret_cast<uintptr_t>(&visits), 0));
    EXPECT_EQ(visits, 1);
}

TEST_F(Object, DestroyingAnUnaddedObjectLeavesTableAndGroupAlone) {
    cTestThing* kept = Make<cTestThing>(m_pThings, cGUID(7, 1), "Kept");
    // The stray object names the group as its owner but was never added to it, so its destructor
    // must not unlink it or remove anything from the table.
    auto* stray = new cTestThing(m_pThings);
    stray->SetGUID(cGUID(7, 2));
    delete stray;
    EXPECT_EQ(m_pThings->GetFirst(), kept);
    EXPECT_EQ(m_pThings->GetNext(kept), nullptr);
    EXPECT_EQ(kept->GetHandle().Get(), kept);
    // Objects are looked up by the exclusive or of the two GUID halves, here 7 ^ 2 = 5, while the
    // kept object has 7 ^ 1 = 6.
    EXPECT_EQ(cManager::Find(7 ^ 2), nullptr);

    // Destroying an added one unlinks and unregisters it.
    const cHandle handle = kept->GetHandle();
    // The handle copied above outlives the object and must give null from now on, not the old
    // address.
    delete kept;
    EXPECT_EQ(m_pThings->GetFirst(), nullptr);
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(cManager::Find(7 ^ 1), nullptr);
}

TEST_F(Object, OwnerChains) {
    cTestThing* door = Make<cTestThing>(m_pThings, cGUID(8, 1), "Door");
    // Builds the chain pin, hinge, door, group, factory, in which the first two are named but are
    // not cObjects.
    cNamed hinge(door);
    cNamed pin(&hinge);
    hinge.SetName("Hinge");
    pin.SetName("Pin");
    char text[64];
    struct Case {
        const cBase* object;
        int size;
        const char* path;
    } cases[] = {
        {&pin, 64, "Door:Hinge:Pin"}, {door, 64, "Door"},  {nullptr, 64, "<none>"},
        {&pin, 8, "Door:Hi"},         {m_pThings, 64, ""},  // the factory has no name, the group none at all
    };
    for (const Case& c : cases) {
        // The path runs from the outermost named owner to the object. The size includes the
        // terminator, so 8 bytes keep the 7 characters of "Door:Hi".
        cBase::GetOwnerPathName(c.object, text, c.size);
        EXPECT_STREQ(text, c.path);
    }
    // An owner with an empty name is skipped together with its colon.
    hinge.SetName("");
    cBase::GetOwnerPathName(&pin, text, 64);
    EXPECT_STREQ(text, "Door:Pin");

    // The search starts at the object itself and goes up to the first cObject: the pin leads to
    // the door, the door to itself and the group to the factory.
    EXPECT_EQ(cBase::GetOwnerObject(&pin), door);
    EXPECT_EQ(cBase::GetOwnerObject(door), door);
    EXPECT_EQ(cBase::GetOwnerObject(m_pThings), m_pFactory);
    EXPECT_EQ(cBase::GetOwnerObject(nullptr), nullptr);
    cNamed orphan;
    EXPECT_EQ(cBase::GetOwnerObject(&orphan), nullptr);

    EXPECT_TRUE(pin.HasAncestor(door));
    EXPECT_TRUE(pin.HasAncestor(m_pFactory));
    // An object does not count as its own ancestor; the search starts at its owner.
    EXPECT_FALSE(pin.HasAncestor(&pin));
    EXPECT_FALSE(door->HasAncestor(&pin));
    EXPECT_FALSE(pin.HasAncestor(nullptr));
}

TEST_F(Object, NameFromGUID) {
    cName name("Before");
    EXPECT_TRUE(cObject::SetNameFromGUID(cGUID(1, 0xABC), cTestAsset::Type(), 7, 8, name));
    // The name is the GUID as 16 hex digits, which fits the 19 characters of a name. The numbers 7
    // and 8 leave no trace in it.
    EXPECT_STREQ(name.c_str(), "0000000100000ABC");
}

}  // namespace
