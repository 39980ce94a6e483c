// The seeds of the core's fuzz targets: the record kit's own record, the core config and the group
// records of the object-reference target, each written by its class's Write.
#include "fuzzseeds.h"

#include <string>

#if !defined(KG_FINAL)
#include "ccore/cbasearray.h"
#include "ccore/ccoreconfig.h"
#include "ccore/cnamed.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cwriteblock.h"
#include "ccore/objecttestclasses.h"
#include "fuzz/fuzzcoreobjects.h"
#include "fuzz/fuzzrecordkit.h"

namespace {

// Arrays live in pools: the array's holder is made in one.
class cSeedOwner : public cBase {
public:
    explicit cSeedOwner(cBase* owner = nullptr) : cBase(owner) {}
    void CopyFrom(const cBase*) override {}
    cBaseArray<cNamed> m_items{this};
};

}  // namespace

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
