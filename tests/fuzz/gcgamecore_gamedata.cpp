// Fuzz target: the game-data readers over hostile bytes. The first byte chooses the reader: a
// string table's record, a table template's record (then a query, cell reads of every row and a
// copy), the bit-stream form of a table template with a column of each kind (of as many rows as
// the first byte over four, modulo five), or a state machine's record (then its table, the walks
// over states, parents and bases, default handlers and a copy; with bit 2 of the first byte the
// machine is made its own base and its states' parents a ring).
// The rest is the input, behind a valid object-file header or in a buffer of exactly its size.
// Invariants: no read outside the input, and every object made is freed. Three of the four readers
// go through a file.
// Runs in CI: 1000

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ccore/cbasearray.h"
#include "ccore/cbitstream.h"
#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "fuzzinput.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gcstatemachine.h"
#include "gcgamecore/gcscript/gcstringtable.h"
#include "gcgamecore/gcscript/gctablecolumnbyte.h"
#include "gcgamecore/gcscript/gctablecolumnfloat.h"
#include "gcgamecore/gcscript/gctablecolumnguid.h"
#include "gcgamecore/gcscript/gctablecolumnshort.h"
#include "gcgamecore/gcscript/gctablecolumnstringbuffer.h"
#include "gcgamecore/gcscript/gctablecolumnstringtable.h"
#include "gcgamecore/gcscript/gctabletemplate.h"
#include "gcgamecore/gcscript/gcvalue.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

bool Register() {
    cLogSetOutput(Quiet);
    cCoreRegisterTypes();
    for (cType* type :
         {gcString::Type(), gcStringTable::Type(), gcTableTemplate::Type(), gcTableColumnByte::Type(),
          gcTableColumnShort::Type(), gcTableColumnFloat::Type(), gcTableColumnStringTable::Type(),
          gcTableColumnStringBuffer::Type(), gcTableColumnGUID::Type(), gcStateMachine::Type(),
          gcState::Type(), gcStateFunction::Type(), gcStateHandler::Type(), gcStateDefaultHandler::Type(),
          gcEvent::Type()})
        (void)type;
    return true;
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("gamedata");
    return s_path;
}

template <class T>
T* Make(cMemPool* pool, cBase* owner = nullptr) {
    return static_cast<T*>(cNewObject<T>(pool, owner));
}

// Handles resolve only to objects in the handle table: give the object one.
template <class T>
T* MakeRegistered(cMemPool* pool, uint32_t guid) {
    T* object = Make<T>(pool);
    object->SetGUID(cGUID(0xF022, guid));
    cManager::Add(object);
    return object;
}

void ReadFile(cBase& object, cMemPool* pool) {
    cFile file;
    if (!file.Open(ScratchPath().c_str())) std::abort();
    object.Read(file, pool);
    file.Close(false);
}

// Every cell of the table as text and float, after a query that sorts by every slot.
void Exercise(gcTableTemplate& table) {
    gcEvent none;
    cBaseArray<gcValue> columns(nullptr), directions(nullptr);
    table.Query(columns, directions, none, none, none);
    char16_t text[40];
    for (int c = 0; c < table.GetNumColumns(); ++c) {
        gcTableColumn* column = table.GetColumn(c);
        if (!column) continue;
        for (int r = 0; r < table.GetNumRows(); ++r) {
            column->GetText(r, text, 40);
            column->GetFloat(r);
            column->Compare(r, table.GetNumRows() - 1 - r);
        }
    }
    for (int k = 0; k < table.GetNumResults(); ++k) {
        const int row = table.GetResultRow(k);
        if (row < 0 || row >= table.GetNumRows()) std::abort();
    }
}

void ReadBits(cMemPool* pool, int rows, const uint8_t* data, size_t size) {
    gcTableTemplate* table = Make<gcTableTemplate>(pool);
    gcEnumeration* names = MakeRegistered<gcEnumeration>(pool, 1);
    for (int i = 0; i < 6; ++i) {
        gcEnumerationEntryRef ref;
        names->AddEntry(Make<gcEnumerationEntry>(pool, names), ref);
    }
    table->m_hColumnNames = names;
    table->Initialize(pool, false);
    // A column the table does not take (it has fewer slots) stays ours to delete.
    auto give = [table](int i, gcTableColumn* column) {
        table->SetColumn(i, column);
        if (table->GetColumn(i) != column) delete column;
    };
    give(0, Make<gcTableColumnByte>(pool, table));
    gcTableColumnStringBuffer* buffers = Make<gcTableColumnStringBuffer>(pool, table);
    buffers->m_nMaxLength = 6;
    give(1, buffers);
    give(2, Make<gcTableColumnFloat>(pool, table));
    give(3, Make<gcTableColumnShort>(pool, table));
    give(4, Make<gcTableColumnGUID>(pool, table));
    give(5, Make<gcTableColumnStringTable>(pool, table));
    table->SetNumRows(rows);
    auto bytes = std::make_unique<uint8_t[]>(size ? size : 1);
    if (size) std::memcpy(bytes.get(), data, size);
    cBitStreamReader reader(size ? bytes.get() : nullptr, static_cast<int>(size));
    table->ReadBits(reader);
    Exercise(*table);
    delete table;
    delete names;
}

// Every walk of the machine from each of its states and default handlers, then a copy.
void Exercise(gcStateMachine& machine, cMemPool* pool) {
    machine.Initialize(pool, false);
    machine.BuildStateTable();
    char name[64];
    for (int i = 0; i < machine.GetNumStates(); ++i) {
        const gcState* state = machine.GetStateAt(i);
        if (!state) continue;
        const gcStateRef ref = state->GetRef();
        gcStateRef effective;
        machine.GetEffectiveState(ref, effective);
        machine.GetEffectiveState(state->m_ParentState, effective);
        machine.FindState(state->m_ParentState);
        state->GetDisplayName(name, sizeof(name));
        for (int h = 0; h < machine.m_DefaultHandlers.GetSize(); ++h)
            if (const gcStateDefaultHandler* handler = machine.m_DefaultHandlers[h]) handler->AppliesTo(ref);
        for (int h = 0; h < state->m_Handlers.GetSize(); ++h)
            if (const gcStateHandler* handler = state->m_Handlers[h]) handler->Describe(name, sizeof(name));
    }
    for (int i = 0; i < machine.GetTableSize(); ++i) machine.GetTableEntry(i).GetState();
    machine.GetStateChoiceName(1, false, name, sizeof(name));
    gcStateMachine* copy = MakeRegistered<gcStateMachine>(pool, 3);
    copy->CopyFrom(&machine);
    delete copy;
}

void ReadMachine(cMemPool* pool, bool loop) {
    gcStateMachine* machine = MakeRegistered<gcStateMachine>(pool, 2);
    ReadFile(*machine, pool);
    if (loop) {
        machine->m_hBase = machine;
        machine->AddFlags(cObject::OF_NETWORKED);
        // The states' parents in a ring as well.
        const int n = machine->GetNumStates();
        for (int i = 0; i < n; ++i)
            if (gcState* state = machine->GetStateAt(i); state && machine->GetStateAt((i + 1) % n))
                state->m_ParentState = machine->GetStateAt((i + 1) % n)->GetRef();
    }
    Exercise(*machine, pool);
    delete machine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = Register();
    static cStaticMemPool s_pool("FuzzGameData", 0x100000, 0);
    (void)s_bReady;
    if (size < 1) return 0;
    const uint32_t used = s_pool.GetAllocator()->GetUsedSize();
    const int mode = data[0] % 4;
    if (mode == 2) {
        ReadBits(&s_pool, (data[0] / 4) % 5, data + 1, size - 1);
    } else if (mode == 3) {
        if (!WriteFuzzObjectFile(ScratchPath(), data + 1, size - 1)) return 0;
        ReadMachine(&s_pool, (data[0] & 4) != 0);
    } else {
        if (!WriteFuzzObjectFile(ScratchPath(), data + 1, size - 1)) return 0;
        if (mode == 0) {
            gcStringTable* table = Make<gcStringTable>(&s_pool);
            ReadFile(*table, &s_pool);
            char name[96];
            for (int i = 0; i < table->GetNumStrings(); ++i)
                if (const gcString* string = table->GetString(i)) string->GetName(name, sizeof(name));
            delete table;
        } else {
            gcTableTemplate* table = Make<gcTableTemplate>(&s_pool);
            ReadFile(*table, &s_pool);
            Exercise(*table);
            gcTableTemplate* copy = Make<gcTableTemplate>(&s_pool);
            copy->CopyFrom(table);
            delete copy;
            delete table;
        }
    }
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}
