/*
 * Checks how a cHandle writes a reference to an object into a block file and how it turns such a
 * record back into an object. Objects in m_pFactory's groups belong to the writing side, while
 * reading resolves against m_readerPool and the groups of m_pReader. WriteRef builds records field
 * by field, so that versions, flags and classes can be combined freely, and ReadRef feeds them to
 * cHandle::Read. Depending on the record, the tests expect an object already present, one made
 * from inline contents, one loaded from its own file, a placeholder, or a null handle.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ccore/cmanager.h"
#include "common/logcapture.h"
#include "objecttestfixture.h"

namespace {

// Written straight after a record and read back straight after it: if the reader took a byte too
// many or too few, the next word would not match this value.
constexpr uint32_t REF_TRAILER = 0x7EA11E55;

// A reference record as a file may hold it.
struct cRef {
    int16_t nType;
    cGUID guid;
    // The order of the fields matters, because the tests fill the struct by position:
    // {TESTTYPE_ASSET, guid, "", true, 1, 1024} means an empty name, the contents flag set,
    // version 1 and load size 1024.
    const char* sName = "";
    // The meaning depends on class and file. For a class without own files, or in a stripped file,
    // the flag says that the contents follow inline. For a class with own files in a standard file
    // it says that the object can be loaded from its own file, and no contents follow.
    bool bContents = false;
    int16_t nVersion = 1;
    uint32_t nLoadSize = 0;
};

class Reference : public ObjectModelTest {
protected:
    // The warnings and errors logged (the file layer tells of missing files as information).
    static std::vector<std::string> Warnings(const cLogCapture& log) {
        std::vector<std::string> texts;
        for (const cLogCapture::Line& line : log.Lines())
            if (line.level != LOG_INFO) texts.push_back(line.text);
        return texts;
    }
    void SetUp() override {
        ObjectModelTest::SetUp();
        m_pThings = m_pFactory->AddGroup<cTestThingGroup>();
        m_pAssets = m_pFactory->AddGroup<cTestAssetGroup>();
        // Separate groups for the reader let a test decide what is already there: a record finds a
        // present object when the test has put one in here first.
        m_pReadThings = m_pReader->AddGroup<cTestThingGroup>();
        m_pReadAssets = m_pReader->AddGroup<cTestAssetGroup>();
    }
    // A file of the reference, the inline contents when given, and the trailer; stripped files
    // carry no name.
    void WriteRef(const cRef& ref, const cObject* contents = nullptr, bool stripped = false) {
        WriteBlockFile(m_sFile, [&](cWriteBlock& block) {
            block.WriteS16(ref.nType);
            block.WriteS16(ref.nVersion);
            block.WriteGUID(ref.guid);
            // A version 0 record goes from the GUID straight to the name, so a reader that
            // expected a load size there would take four bytes of the name for it.
            if (ref.nVersion > 0) block.WriteU32(ref.nLoadSize);
            if (!stripped) block.WriteName(cName(ref.sName));
            block.WriteBool(ref.bContents);
            if (contents) contents->Write(block.GetFile());
            block.WriteU32(REF_TRAILER);
        });
        // Nothing in the record itself says that the name was left out. Leaving out the name and
        // stripping the file must therefore go together, or the reader would look for the contents
        // flag in the wrong place.
        if (stripped) Strip(m_sFile);
    }
    // Reads one reference into a null handle in the reader's pool; the trailer must follow.
    cObject* ReadRef() {
        cHandle handle;
        bool resolved = false;
        ReadBlockFile(m_sFile, [&](cReadBlock& block) {
            resolved = handle.Read(block, &m_readerPool);
            EXPECT_EQ(block.ReadU32(), REF_TRAILER) << "the record was not read to its end";
        });
        // Read's result has to agree with the handle: true goes with a resolved handle, false with
        // a null one. A test that checks the returned pointer thereby checks the result too.
        EXPECT_EQ(resolved, !handle.IsNull());
        return handle.Get();
    }

    std::string m_sFile = Path("ref.obj");
    cTestThingGroup* m_pThings = nullptr;
    cTestAssetGroup* m_pAssets = nullptr;
    cTestThingGroup* m_pReadThings = nullptr;
    cTestAssetGroup* m_pReadAssets = nullptr;
};

TEST_F(Reference, WrittenRecords) {
    cTestThing* lamp = Make<cTestThing>(m_pThings, cGUID(1, 2), "Lamp");
    lamp->SetLoadSize(0x40);
    cTestAsset* rock = Make<cTestAsset>(m_pAssets, cGUID(3, 4), "Rock");
    cTestThing* gone = Make<cTestThing>(m_pThings, cGUID(5, 6), "Gone");
    // handles[2] stays null, so the file ends with two null references of different origin: an
    // untouched handle and one whose object was deleted.
    cHandle handles[4];
    handles[0].Set(lamp);
    handles[1].Set(rock);
    handles[3].Set(gone);
    delete gone;  // a stale handle writes the null reference
    WriteBlockFile(m_sFile, [&](cWriteBlock& block) {
        for (const cHandle& h : handles) h.Write(block);
    });
    std::vector<uint8_t> bytes = Bytes(m_sFile);
    // After the 20-byte file header a record takes 4 bytes for type and version, 8 for the GUID, 4
    // for the load size, 4 for the name length, 24 for the name and 1 for the flag, 45 in all. The
    // records thus start at 20, 65, 110 and 114 and end at 118, which is padded to 120; the two
    // magics add 8.
    ASSERT_EQ(bytes.size(), 128u);  // 20 + 45 + 45 + 4 + 4, padded, two end magics
    // Type and version are 16-bit values stored in little-endian order, so in one word the type is
    // the low half and version 1 adds 0x10000.
    EXPECT_EQ(Word(bytes, 20), uint32_t(TESTTYPE_THING) | 1u << 16);
    EXPECT_EQ(Word(bytes, 24), 1u);
    EXPECT_EQ(Word(bytes, 28), 2u);
    EXPECT_EQ(Word(bytes, 32), 0x40u);
    EXPECT_EQ(Word(bytes, 36), 20u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[40])), "Lamp");
    EXPECT_EQ(bytes[64], 0u);  // no own file: no contents
    EXPECT_EQ(Word(bytes, 65), uint32_t(TESTTYPE_ASSET) | 1u << 16);
    EXPECT_EQ(bytes[109], 1u);  // own file
    // A null reference has no GUID, name or flag behind it, which is why the next one starts just
    // four bytes later.
    EXPECT_EQ(Word(bytes, 110), 0xFFFFFFFFu);
    EXPECT_EQ(Word(bytes, 114), 0xFFFFFFFFu);
}

TEST_F(Reference, TheNullReferenceIsFourBytes) {
    WriteBlockFile(m_sFile, [&](cWriteBlock& block) {
        cHandle().Write(block);
        block.WriteU32(REF_TRAILER);
    });
    EXPECT_EQ(Word(Bytes(m_sFile), 20), 0xFFFFFFFFu);
    cLogCapture log;
    // ReadRef also checks the trailer, so this shows that reading stops after the four bytes
    // instead of going on to a GUID.
    EXPECT_EQ(ReadRef(), nullptr);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(Reference, AnObjectAlreadyThereResolvesWithoutReadingMore) {
    cTestThing* here = Make<cTestThing>(m_pReadThings, cGUID(7, 7), "Here");
    cTestAsset* rock = Make<cTestAsset>(m_pReadAssets, cGUID(8, 8), "Rock");
    cTestThing contents;
    // The present object keeps its 0, so the check after the loop would show if the contents in a
    // file had overwritten it.
    contents.m_nValue = 99;
    struct Case {
        cRef ref;
        bool inlineContents, stripped;
        cObject* found;
        // The message is due when inline contents arrive for a present object whose class has no
        // own files. Without contents there is nothing to skip, and for rock, whose class has own
        // files, they are passed over without a word.
        bool duplicate;
    } cases[] = {
        {{TESTTYPE_THING, cGUID(7, 7), "Here"}, false, false, here, false},
        {{TESTTYPE_THING, cGUID(7, 7), "Here", true}, true, false, here, true},
        {{TESTTYPE_ASSET, cGUID(8, 8), "Rock", true}, false, false, rock, false},  // from its own file
        {{TESTTYPE_ASSET, cGUID(8, 8), "Rock", true}, true, true, rock, false},  // stripped: skipped quietly
        {{TESTTYPE_THING, cGUID(7, 7), "Here", true}, true, true, here, true},
    };
    for (const Case& c : cases) {
        WriteRef(c.ref, c.inlineContents ? &contents : nullptr, c.stripped);
        cLogCapture log;
        EXPECT_EQ(ReadRef(), c.found);
        EXPECT_EQ(log.Count("Duplicate instance found [Here]. Skipping instance in file."),
                  c.duplicate ? 1 : 0);
        EXPECT_EQ(log.Lines().size(), c.duplicate ? 1u : 0u);
    }
    EXPECT_EQ(here->m_nValue, 0);  // the first instance stays
}

TEST_F(Reference, InlineContentsCreateTheObject) {
    cTestThing contents;
    contents.SetName("Inline");
    contents.m_nValue = 42;
    struct Case {
        cRef ref;
        bool stripped;
        const cType* type;
    } cases[] = {
        {{TESTTYPE_THING, cGUID(9, 1), "Record", true}, false, cTestThing::Type()},
        // A stripped file carries the contents of own-file classes too.
        {{TESTTYPE_ASSET, cGUID(9, 2), "", true, 1, 1024}, true, cTestAsset::Type()},
    };
    for (const Case& c : cases) {
        contents.SetGUID(c.ref.guid);
        // The contents come from a cTestThing in both cases, so the second one relies on
        // cTestAsset reading the same layout.
        WriteRef(c.ref, &contents, c.stripped);
        cLogCapture log;
        auto* made = static_cast<cTestRecord*>(ReadRef());
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->IsType(c.type));
        // The name in the contents wins over the one in the record: the first record says
        // "Record", the second has no name, and both objects end up as "Inline".
        EXPECT_STREQ(made->GetName(), "Inline");
        EXPECT_EQ(made->m_nValue, 42);
        EXPECT_EQ(made->GetGUID(), c.ref.guid);
        EXPECT_TRUE(made->IsNetworked());
        EXPECT_FALSE(made->IsPlaceholder());
        EXPECT_EQ(made->IsKept(), !c.type->HasOwnFile());  // the group of a class without own files keeps
        // The first record gives load size 0, yet the object made from the contents has a size of
        // its own.
        EXPECT_GT(made->GetLoadSize(), 0u);
        EXPECT_EQ(made->IsDirty(), c.stripped);
        EXPECT_TRUE(log.Lines().empty());
    }
}

TEST_F(Reference, OwnFileObjectsLoadOrBecomePlaceholders) {
    // The object is made in the writing side's group and then saved, so that the reader can get it
    // from its file.
    cTestAsset* saved = Make<cTestAsset>(m_pAssets, cGUID(0xA, 1), "Saved", 5);
    ASSERT_TRUE(SaveObject(saved));
    struct Case {
        cRef ref;
        const char* name;
        const char* warning;
    } cases[] = {
        {{TESTTYPE_ASSET, cGUID(0xA, 1), "Saved", true}, "Saved", nullptr},
        {{TESTTYPE_ASSET, cGUID(7, 8), "Door", true},
         "Door*",
         "Unable to load Test Asset: [Door] [0x00000007, 0x00000008]"},
        {{TESTTYPE_ASSET, cGUID(7, 9), "ABCDEFGHIJKLMNOPQRS", true},
         "ABCDEFGHIJKLMNOPQR*",
         "Unable to load Test Asset: [ABCDEFGHIJKLMNOPQRS] [0x00000007, 0x00000009]"},
    };
    for (const Case& c : cases) {
        WriteRef(c.ref);
        cLogCapture log;
        cObject* object = ReadRef();
        ASSERT_NE(object, nullptr);
        // A placeholder is called by the record's name plus a star, within 19 characters. "Door"
        // has room for it, but the 19 letters A to S lose the last one: A to R and the star make
        // 19 again. The warning still quotes the full name.
        EXPECT_STREQ(object->GetName(), c.name);
        EXPECT_EQ(object->IsPlaceholder(), c.warning != nullptr);
        EXPECT_EQ(object->IsEditable(), c.warning == nullptr);
        EXPECT_EQ(Warnings(log),
                  c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
    }

    // Without the contents flag a standard file names nothing to load: the handle stays null.
    WriteRef({TESTTYPE_ASSET, cGUID(7, 10), "Nothing"});
    cLogCapture log;
    EXPECT_EQ(ReadRef(), nullptr);
    EXPECT_TRUE(Warnings(log).empty());
}

TEST_F(Reference, RecordVersionZeroHasNoLoadSize) {
    // One log spans the three reads below, so their GUIDs differ to tell the warnings apart.
    cLogCapture log;
    WriteRef({TESTTYPE_THING, cGUID(0xB, 1), "Old", false, 0});
    cObject* old = ReadRef();
    // In a standard file a missing object gets a placeholder even when the record carries no load
    // size.
    ASSERT_NE(old, nullptr);
    EXPECT_STREQ(old->GetName(), "Old*");
    EXPECT_TRUE(old->IsPlaceholder());
    EXPECT_TRUE(log.Contains("Unable to load Test Thing: [Old] [0x0000000b, 0x00000001]", LOG_WARNING));

    // In a stripped file an object with load size 0 is not wanted; any other is stood in for.
    WriteRef({TESTTYPE_THING, cGUID(0xB, 2), "", false, 0}, nullptr, true);
    EXPECT_EQ(ReadRef(), nullptr);
    EXPECT_TRUE(log.Contains("Unable to create Test Thing: [] [0x0000000b, 0x00000002]", LOG_WARNING));
    // The record now carries a load size, and that turns the result from null into a placeholder.
    WriteRef({TESTTYPE_THING, cGUID(0xB, 3), "", false, 1, 1024}, nullptr, true);
    cObject* sized = ReadRef();
    ASSERT_NE(sized, nullptr);
    EXPECT_TRUE(sized->IsPlaceholder());
}

TEST_F(Reference, ClassesThatCannotBeMade) {
    cTestThing contents;
    struct Case {
        cRef ref;
        // inlineContents says whether bytes really follow the record, apart from what the flag in
        // the record claims. In the second case the flag is set with nothing behind it, so the
        // reader must not try to skip contents for an unknown class in a standard file.
        bool inlineContents, stripped;
        const char* warning;
    } cases[] = {
        {{TESTTYPE_NEVERREGISTERED, cGUID(0xC, 1), "Nobody"},
         false,
         false,
         "Unable to create ???: [Nobody] [0x0000000c, 0x00000001]"},
        {{TESTTYPE_NEVERREGISTERED, cGUID(0xC, 2), "Nobody", true},
         false,
         false,
         "Unable to create ???: [Nobody] [0x0000000c, 0x00000002]"},
        // A stripped file may carry the contents of an unknown class: they are skipped.
        {{TESTTYPE_NEVERREGISTERED, cGUID(0xC, 3), "", true, 1, 16},
         true,
         true,
         "Unable to create ???: [] [0x0000000c, 0x00000003]"},
        // A class that no group of the factory holds.
        {{TESTTYPE_LOOSE, cGUID(0xC, 4), "Loose"},
         false,
         false,
         "Unable to create Test Loose: [Loose] [0x0000000c, 0x00000004]"},
        {{TESTTYPE_LOOSE, cGUID(0xC, 5), "Loose", true},
         true,
         false,
         "Unable to create Test Loose: [Loose] [0x0000000c, 0x00000005]"},
    };
    for (const Case& c : cases) {
        WriteRef(c.ref, c.inlineContents ? &contents : nullptr, c.stripped);
        cLogCapture log;
        // The trailer check in ReadRef matters here: contents of a class that cannot be made have
        // to be stepped over exactly, or the next value in the file would be misread.
        EXPECT_EQ(ReadRef(), nullptr);
        EXPECT_TRUE(log.Contains(c.warning, LOG_WARNING)) << c.warning;
    }
}

TEST_F(Reference, AFullHandleTableCreatesNothing) {
    // Owns the objects that fill the table. They must outlive the reads below, because deleting
    // one would free its slot and the reader could then create an object.
    std::vector<std::unique_ptr<cTestThing>> fill;
    // The loop has no bound of its own and ends when Add refuses an object. That last one is not
    // moved into the vector, so its unique_ptr destroys it on the way out.
    for (uint32_t i = 1;; ++i) {
        std::unique_ptr<cTestThing> thing(new cTestThing);
        thing->SetGUID(cGUID(0xF111, i));
        if (!cManager::Add(thing.get())) break;
        fill.push_back(std::move(thing));
    }
    const cRef refs[] = {{TESTTYPE_THING, cGUID(0xD, 1), "Full"},
                         {TESTTYPE_ASSET, cGUID(0xD, 2), "Full", true}};
    const char* warnings[] = {"Unable to create Test Thing: [Full] [0x0000000d, 0x00000001]",
                              "Unable to create Test Asset: [Full] [0x0000000d, 0x00000002]"};
    for (int i = 0; i < 2; ++i) {
        WriteRef(refs[i]);
        cLogCapture log;
        EXPECT_EQ(ReadRef(), nullptr);
        EXPECT_TRUE(log.Contains(warnings[i], LOG_WARNING)) << warnings[i];
    }
    // A refused object must not stay behind in its group, where a later reference could find it
    // without a handle.
    EXPECT_EQ(m_pReadThings->GetFirst(), nullptr);
    EXPECT_EQ(m_pReadAssets->GetFirst(), nullptr);
}

TEST_F(Reference, ReadingWantsANullHandle) {
    cTestThing* here = Make<cTestThing>(m_pReadThings, cGUID(0xE, 1), "Here");
    WriteRef({TESTTYPE_THING, cGUID(0xE, 1), "Here"});
    cLogCapture log;
    // The low 16 bits are the index and the bits above them the serial, so this value names slot 1
    // with serial 3.
    cHandle handle(0x00030001);
    ReadBlockFile(m_sFile, [&](cReadBlock& block) { EXPECT_TRUE(handle.Read(block, &m_readerPool)); });
    // Read reports the handle that is not null but carries on, and the old value gives way to the
    // object named in the record.
    EXPECT_TRUE(log.Asserted("m_nValue == 0"));
    EXPECT_EQ(handle.Get(), here);
}

// A file names its reference's class, so a typed handle can be handed an object of any class: it
// stays null with a warning, and a handle of the object's own class or of a base still resolves.
TEST_F(Reference, ATypedHandleNeverNamesAnObjectOfAnotherClass) {
    cTestThing* here = Make<cTestThing>(m_pReadThings, cGUID(0xF, 1), "Here");
    WriteRef({TESTTYPE_THING, cGUID(0xF, 1), "Here"});
    cLogCapture log;
    cHandleT<cTestAsset> other;
    cHandleT<cTestThing> own;
    cHandleT<cObject> any;
    // A generic lambda serves the three handle types. The same file is opened afresh for each of
    // them, so the class of the handle is what makes the results differ.
    auto read = [&](auto& handle) {
        bool resolved = false;
        ReadBlockFile(m_sFile, [&](cReadBlock& block) {
            resolved = handle.Read(block, &m_readerPool);
            EXPECT_EQ(block.ReadU32(), REF_TRAILER);
        });
        return resolved;
    };
    EXPECT_FALSE(read(other));
    EXPECT_TRUE(read(own));
    EXPECT_TRUE(read(any));
    EXPECT_TRUE(other.IsNull());
    EXPECT_EQ(own.Get(), here);
    EXPECT_EQ(any.Get(), here);
    EXPECT_EQ(log.Count("[Here] where a "), 1);
    // A single warning in total means that the other two handles resolved quietly.
    EXPECT_EQ(Warnings(log).size(), 1u);
}

}  // namespace
