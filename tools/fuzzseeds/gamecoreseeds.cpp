// The seeds of the game core's fuzz targets: script records (events, enumerations, message handlers,
// desired entries) and game data (string tables, table templates), each written by its class's Write.
#include <memory>
#include <string>
#include <type_traits>

#include "ccore/cbitstream.h"
#include "ccore/cmanager.h"
#include "ccore/cnamed.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "fuzz/fuzzgamecoreobjects.h"
#include "fuzzseeds.h"
#include "gcgamecore/gccamera.h"
#include "gcgamecore/gcdesiredenumerationentry.h"
#include "gcgamecore/gcdolog.h"
#include "gcgamecore/gcenumeration.h"
#include "gcgamecore/gcenumerationentry.h"
#include "gcgamecore/gcevent.h"
#include "gcgamecore/gcmessagehandler.h"
#include "gcgamecore/gcstring.h"
#include "gcgamecore/gcstringtable.h"
#include "gcgamecore/gctablecolumnbyte.h"
#include "gcgamecore/gctablecolumnfloat.h"
#include "gcgamecore/gctablecolumnstringbuffer.h"
#include "gcgamecore/gctabletemplate.h"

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

// The first byte chooses the reader: 0 a string table, 1 a table template (3, a state machine, has
// seeds of its own).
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
}
// The first byte picks the class (fuzzgamecoreobjects.h); each is written as made, named where it
// has a name.
FUZZ_SEEDS(gcgamecore_objects) {
    FuzzForEachKind<cFuzzGameCoreKinds>([&seeds]<class T>(size_t kind) {
        T* object = SeedMake<T>();
        if constexpr (std::is_base_of_v<cNamed, T>) object->SetName("Seed");
        seeds.Add(std::to_string(kind) + "_" + object->GetType()->GetTypeName(),
                  Join({uint8_t(kind)}, ObjectBody(*object)));
        delete object;
    });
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
#endif
