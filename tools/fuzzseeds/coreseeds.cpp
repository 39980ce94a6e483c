// The seeds of the core's fuzz targets: the record kit's own record, the core config, the group
// records of the object-reference target, each written by its class's Write; the object-file
// target's nests of blocks written by cWriteBlock, and the streams target's record streamed out.
#include "fuzzseeds.h"

#include <cstdio>
#include <new>
#include <string>

#if !defined(KG_FINAL)
#include "ccore/cbasearray.h"
#include "ccore/cbitstream.h"
#include "ccore/ccoreconfig.h"
#include "ccore/cfixedstring.h"
#include "ccore/cguid.h"
#include "ccore/cnamed.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cwriteblock.h"
#include "ccore/objecttestclasses.h"
#include "fuzz/fuzzcoreobjects.h"
#include "fuzz/fuzzrecordkit.h"
#include "fuzz/fuzzstreamrecord.h"

namespace {

// Arrays live in pools: the array's holder is made in one.
class cSeedOwner : public cBase {
public:
    explicit cSeedOwner(cBase* owner = nullptr) : cBase(owner) {}
    void CopyFrom(const cBase*) override {}
    cBaseArray<cNamed> m_items{this};
};

// The nest of blocks that the object-file target reads under the op bits: three arrays with their
// counts, a name, a fixed string (0x10), a GUID, two owned objects and one to skip, and the inner
// nest (0x20, two deep at most); a block whose rest is skipped (0x40) holds the same.
void WriteScriptedBlock(cFile& file, uint8_t ops, int depth) {
    cWriteBlock block(file, 1u + (ops & 3u));
    const uint32_t values[3] = {1, 0x87, 0xFFFFFFFFu};
    const int16_t shorts[2] = {-2, 300};
    const bool bools[4] = {true, false, true, true};
    block.WriteU8(3);
    block.WriteIntArray(3, values);
    block.WriteU8(2);
    block.WriteU16Array(2, shorts);
    block.WriteU8(4);
    block.WriteBools(4, bools);
    block.WriteName(cName("Scripted"));
    if (ops & 0x10) {
        cFixedString text;
        text.Format("a fixed string");
        text.Write(block);
    }
    cGUID(0x26, depth).Write(block);
    cNamed* slot = SeedMake<cNamed>();
    slot->SetName("Slot");
    cNamed* named = SeedMake<cNamed>();
    named->SetName("Named");
    block.WriteObjectRef(slot);
    block.WriteObjectRef(depth ? nullptr : named);
    block.WriteObjectRef(named);
    if (depth < 2 && (ops & 0x20)) WriteScriptedBlock(file, static_cast<uint8_t>(ops >> 1), depth + 1);
    block.End();
    delete slot;
    delete named;
}

}  // namespace

// The first byte scripts the reads (the target's two blocks: its ops, then ops * 7); the rest is
// the file behind the header, written by cWriteBlock as those reads expect it.
FUZZ_SEEDS(ccore_objectfile) {
    for (uint8_t ops : {0x00, 0x11, 0x32, 0x5B, 0x7E}) {
        const cSeedBytes file = WrittenFile([ops](cFile& out) {
            WriteScriptedBlock(out, ops, 0);
            WriteScriptedBlock(out, static_cast<uint8_t>(ops * 7), 0);
        });
        char name[16];
        std::snprintf(name, sizeof(name), "ops_%02x", ops);
        seeds.Add(name, Join({ops}, cSeedBytes(file.begin() + 8, file.end())));
    }
}

// The first byte's bit 0 picks the bit stream (1) or the block (0), the next bits how many items
// the arrays already hold; the rest is the record streamed out.
FUZZ_SEEDS(ccore_streams) {
    // The arrays take their storage from the pool that holds the record.
    void* memory = SeedPool().GetAllocator()->Alloc(sizeof(cFuzzStreamRecord), 8, "seeds", __LINE__);
    if (!memory) return;
    auto* record = new (memory) cFuzzStreamRecord();
    record->floats.SetSize(2, 1.5f);
    record->nested.SetSize(2, cArray<int8_t>());
    record->nested[0].SetSize(3, int8_t(-4));
    record->names.SetSize(2, cName("Alpha"));
    record->names[1] = cName("Beta");
    record->shorts.SetSize(3, uint16_t(0xFFFF));
    const cSeedBytes file = WrittenFile([record](cFile& out) {
        cWriteBlock block(out, 1);
        record->WriteTo(block);
        block.End();
    });
    uint8_t bits[512] = {};
    cBitStreamWriter stream(bits, sizeof(bits));
    record->WriteTo(stream);
    stream.Flush();
    for (uint8_t before : {0, 2}) {
        seeds.Add("block_" + std::to_string(before),
                  Join({uint8_t(before << 1)}, cSeedBytes(file.begin() + 8, file.end())));
        seeds.Add("bits_" + std::to_string(before),
                  Join({uint8_t(before << 1 | 1)}, cSeedBytes(bits, bits + stream.GetNumBytes())));
    }
    record->~cFuzzStreamRecord();
    cMemFree(record);
}

// The first byte's low bits say which of the record and its copy start with children.
FUZZ_SEEDS(ccore_record) {
    cFuzzRecord* bare = SeedMake<cFuzzRecord>();
    bare->SetName("Bare");
    seeds.Add("bare", Join({0}, ObjectBody(*bare)));
    cFuzzRecord* full = SeedMake<cFuzzRecord>();
    full->SetName("Full");
    full->m_nCount = 3;
    full->m_label = cName("Label");
    full->m_guid = cGUID(0x1234, 0x5678);
    full->m_weights.SetSize(3, 0.5f);
    full->m_part.m_nValue = 7;
    full->m_part.m_name = cName("Part");
    full->m_pOwned = SeedMake<cFuzzPart>(full);
    full->m_pOwned->m_nValue = 11;
    full->m_pChild.Set(SeedMake<cFuzzPart>(full));
    full->m_items.Add(SeedMake<cFuzzPart>());
    full->m_items.Add(nullptr);
    full->m_items.Add(SeedMake<cFuzzPart>());
    seeds.Add("full", Join({0}, ObjectBody(*full)));
    seeds.Add("full_into_children", Join({3}, ObjectBody(*full)));
    delete full;
    delete bare;
}

// A version-1 block holding an array of named objects, written by the array's Write; the first byte
// says how many items the array already holds.
FUZZ_SEEDS(ccore_basearray) {
    for (int n : {0, 1, 3}) {
        cSeedOwner* owner = static_cast<cSeedOwner*>(cNewObject<cSeedOwner>(&SeedPool(), nullptr));
        cBaseArray<cNamed>& items = owner->m_items;
        for (int i = 0; i < n; ++i) {
            cNamed* item = SeedMake<cNamed>();
            item->SetName(("Item" + std::to_string(i)).c_str());
            items.Add(i == 1 ? nullptr : item);
            if (i == 1) delete item;
        }
        const cSeedBytes file = WrittenFile([&items](cFile& out) {
            cWriteBlock block(out, 1);
            items.Write(block);
            block.End();
        });
        seeds.Add("items_" + std::to_string(n), Join({uint8_t(n)}, cSeedBytes(file.begin() + 8, file.end())));
        delete owner;
    }
}

// The first byte chooses the version: 7 gives 2, anything else 1.
FUZZ_SEEDS(ccore_coreconfig) {
    cConfigBase config;
    config.SetCompany("Seed Company");
    config.SetProduct("Seed Product");
    config.SetLanguageEnabled(1, true);
    config.SetVoiceLanguage(1, 0);
    const cSeedBlock block = OuterBlock(config);
    seeds.Add("config", Join({uint8_t(block.version == 2 ? 7 : 0)}, block.content));
}

// The first byte chooses the reader: 0 the things' group record, 1 the assets' (own files).
FUZZ_SEEDS(ccore_objectrefs) {
    RegisterObjectTestTypes();
    cTestFactory* factory = NewTestFactory(&SeedPool(), cGUID(0xF022, 1));
    cTestThingGroup* things = factory->AddGroup<cTestThingGroup>();
    cTestAssetGroup* assets = factory->AddGroup<cTestAssetGroup>();
    auto* left = static_cast<cTestThing*>(
        things->CreateObject(cTestThing::Type(), cGUID(3, 3), &SeedPool(), false, false));
    auto* right = static_cast<cTestThing*>(
        things->CreateObject(cTestThing::Type(), cGUID(3, 1), &SeedPool(), false, false));
    left->SetName("Left");
    right->SetName("Right");
    left->m_nValue = 5;
    left->m_hRef.Set(right);
    right->m_hRef.Set(left);
    seeds.Add("things", Join({0}, ObjectBody(*things)));
    auto* asset = static_cast<cTestAsset*>(
        assets->CreateObject(cTestAsset::Type(), cGUID(1, 1), &SeedPool(), false, false));
    asset->SetName("Asset");
    asset->m_hRef.Set(left);
    seeds.Add("assets", Join({1}, ObjectBody(*assets)));
    things->DeleteAll();
    assets->DeleteAll();
    SeedPool().SetFactory(nullptr);
    delete factory;
}
// The first byte picks the class (fuzzcoreobjects.h): the subscribers as made, and a factory whose
// thing group holds two things.
FUZZ_SEEDS(ccore_subscribers) {
    RegisterObjectTestTypes();
    cFuzzListSubscriber list;
    seeds.Add("list", Join({0}, ObjectBody(list)));
    cLanguageSubscriber language;
    seeds.Add("language", Join({1}, ObjectBody(language)));
    cFuzzFactory* factory = static_cast<cFuzzFactory*>(cNewObject<cFuzzFactory>(&SeedPool(), nullptr));
    factory->SetName("SeedFactory");
    factory->SetGUID(cGUID(0xFAC, 2));
    int count = 0;
    cGroup* things = factory->GetGroups(count)[0];
    things->CreateObject(cTestThing::Type(), cGUID(4, 1), &SeedPool(), false, false)->SetName("One");
    things->CreateObject(cTestThing::Type(), cGUID(4, 2), &SeedPool(), false, false)->SetName("Two");
    seeds.Add("factory", Join({2}, ObjectBody(*factory)));
    delete factory;
}
#endif
