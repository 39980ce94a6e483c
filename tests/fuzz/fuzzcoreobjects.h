#pragma once
// The core classes of the subscriber and factory fuzz target (and of its seeds), in the order of
// the input's first byte: a list subscriber (the least that completes the abstract one), the
// language subscriber, and a test factory with a group of things and one of assets.

#include <tuple>

#include "../ccore/objecttestclasses.h"
#include "ccore/clanguagesubscriber.h"
#include "ccore/clistsubscriber.h"
#include "fuzzobjectkinds.h"

class cFuzzListSubscriber : public cListSubscriber {
public:
    explicit cFuzzListSubscriber(cBase* owner = nullptr) : cListSubscriber(owner) {}
    void CopyFrom(const cBase*) override {}
    int GetListIndex(float item) const override { return item >= 0.0f && item < 8.0f ? int(item) : -1; }
    float GetItem(int row) const override { return float(row); }
};

// A factory whose groups come with it, so that its record's groups have slots to fill.
class cFuzzFactory : public cTestFactory {
public:
    explicit cFuzzFactory(cBase* owner = nullptr) : cTestFactory(owner) {
        AddGroup<cTestThingGroup>();
        AddGroup<cTestAssetGroup>();
    }
};

using cFuzzCoreKinds = std::tuple<cFuzzListSubscriber, cLanguageSubscriber, cFuzzFactory>;
