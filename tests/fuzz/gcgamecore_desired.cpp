// Fuzz target: the records of the desired entities, entity templates, cameras, strings, dialogs,
// widgets and event parameter blocks, and the older value records a desired string reads. The
// first byte chooses the reader (0-6 a class, 7 the older string record with the version of the
// second byte); bytes 1-3 fill the running script's ten object slots (two bits each: nothing, an
// entity, a widget or a string table) and bytes 4-8 its temporary values. The rest is the record,
// behind a valid object-file header. Whatever was read is then resolved, with and without reports,
// described, asked about relationships, applied and copied inside that script.
// Invariants: no read outside the file, texts stay within their buffers, and every object made is
// freed.
// Runs in CI: 2000

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "fuzzinput.h"
#include "gcgamecore/gcentity/gcdesiredcamera.h"
#include "gcgamecore/gcentity/gcdesiredentitytemplate.h"
#include "gcgamecore/gcentity/gcdesiredeventparams.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcscript/gcdesiredstring.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcui/gcdesireduidialog.h"
#include "gcgamecore/gcui/gcdesireduiwidget.h"
#include "gcgamecore/gcui/gcui.h"

namespace {

constexpr size_t HEAD = 9;

void Quiet(uint32_t, int, const char*) {}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("desired");
    return s_path;
}

cType* const* Classes() {
    static cType* const s_types[] = {gcDesiredEntity::Type(),     gcDesiredEntityTemplate::Type(),
                                     gcDesiredCamera::Type(),     gcDesiredString::Type(),
                                     gcDesiredUIDialog::Type(),   gcDesiredUIWidget::Type(),
                                     gcDesiredEventParams::Type()};
    return s_types;
}

class cFuzzWidget : public gcUIWidget {
public:
    void CopyFrom(const cBase*) override {}
    void Draw(eCamera*, const mVector4&, const mVector4&, float, float, float, uint32_t) override {}
};

// The objects a script's slots may hold, made once: an entity with a parent, a player and a
// template, a widget of a data dialog whose copy is open, and a table of strings.
struct cWorld {
    explicit cWorld(cStaticMemPool& staticPool) {
        cMemPool* pool = &staticPool;
        gcViewport::CreateAll();
        parent = Make<gcEntity>(pool, 1);
        entity = Make<gcEntity>(pool, 2);
        entity->Attach(parent, -1, false);
        entity->SetOriginator(parent);
        entity->SetTemplate(Make<gcEntityTemplate>(pool, 3));
        gcPlayer::Get(0)->SetEntity(parent);
        gcPlayer::Get(0)->SetViewport(0);
        dialog = Make<gcUIDialog>(pool, 4);
        dialog->SetDialogFlags(gcUIDialog::DLGF_TEMPLATE);
        widget = FuzzMake<cFuzzWidget>(staticPool);
        dialog->AddControl(widget);
        // An open copy of the template: owned by it, its widget at the same handle.
        copy = Make<gcUIDialog>(pool, 6);
        copy->SetOwner(dialog);
        copy->SetNumControls(dialog->GetNumControls());
        cFuzzWidget* copied = FuzzMake<cFuzzWidget>(staticPool);
        copied->SetHandle(widget->GetHandle());
        copy->ReplaceControl(copied);
        copy->SetFocus(widget->GetHandle());
        gcUI::GetGlobal().OpenDialog(copy, nullptr);
        table = Make<gcStringTable>(pool, 5);
        table->SetNumStrings(3);
        for (int i = 0; i < 3; ++i) table->SetString(i, u"text");
        table->AssignStringHandles();
    }
    // The dialogs stay in the static pool for the whole run, but their control tables are heap
    // arrays: give them back at exit, leaving the widgets to the pool.
    ~cWorld() {
        for (gcUIDialog* each : {copy, dialog}) {
            for (int i = 0; i < each->GetNumControls(); ++i)
                if (gcUIWidget* control = each->GetControl(i)) each->ForgetControl(control);
            each->SetNumControls(0);
        }
    }
    template <class T>
    static T* Make(cMemPool* pool, uint32_t guid) {
        T* object = static_cast<T*>(cNewObject<T>(pool, nullptr));
        object->SetGUID(cGUID(0xF071, guid));
        cManager::Add(object);
        return object;
    }
    cBase* Slot(int what) const {
        if (what == 1) return entity;
        if (what == 2) return widget;
        if (what == 3) return table;
        return nullptr;
    }

    gcEntity* parent;
    gcEntity* entity;
    gcUIDialog* dialog;
    gcUIDialog* copy;
    gcUIWidget* widget;
    gcStringTable* table;
};

bool Ready() {
    cLogSetOutput(Quiet);
    cCoreRegisterTypes();
    for (int i = 0; i < 7; ++i)
        if (!Classes()[i]) std::abort();
    return true;
}

void FillScript(const cWorld& world, const uint8_t* head, gcEventParams& params, gcScriptFrame& frame) {
    const uint32_t bits = head[1] | (head[2] << 8) | (head[3] << 16);
    cBase** slots[10] = {&params.pParticipants[0], &params.pParticipants[1], &params.pParticipants[2],
                         &params.pParticipants[3], &frame.pIterator,         &frame.pTempObjects[0],
                         &frame.pTempObjects[1],   &frame.pTempObjects[2],   &frame.pTempObjects[3],
                         &frame.pTempObjects[5]};
    for (int i = 0; i < 10; ++i) *slots[i] = world.Slot((bits >> (2 * i)) & 3);
    for (int i = 0; i < 5; ++i)
        frame.fTemps[i] = static_cast<float>(static_cast<int8_t>(head[4 + i])) * 0.75f;
}

void Describe(const gcDesiredObject& desired) {
    char small[12];
    cTextWriter text(small, sizeof(small));
    desired.DescribeAs(text, true);
    if (std::strlen(small) >= sizeof(small)) std::abort();
}

void Exercise(cBase* object, cMemPool* pool) {
    const gcEnumerationEntryRef entry;
    cBase* found[3];
    if (auto* desired = DynamicCast<gcDesiredObject>(object)) {
        desired->Resolve(false);
        desired->Resolve(true);
        Describe(*desired);
        desired->HasNode(entry, true);
        desired->QueryTemplate(entry);
        if (desired->GetNodeObjects(entry, 3, found) > 3 || desired->GetNodeObjects(entry, -2, found) != 0)
            std::abort();
        if (auto* widget = DynamicCast<gcDesiredUIWidget>(object)) {
            char text[16];
            cTextWriter writer(text, sizeof(text));
            widget->m_Helper.ResolveDialog(true);
            widget->m_Helper.DescribeIfSet(writer, true);
        }
    } else if (auto* camera = DynamicCast<gcDesiredCamera>(object)) {
        camera->Resolve(true);
        char text[16];
        cTextWriter writer(text, sizeof(text));
        camera->Describe(writer);
    } else if (auto* block = DynamicCast<gcDesiredEventParams>(object)) {
        gcEventParams params;
        gcScriptFrame frame;
        char16_t buffer[6] = {};
        block->Apply(params, frame, buffer + 1, 4);
        if (buffer[0] != 0 || buffer[5] != 0) std::abort();
        char text[24];
        cTextWriter writer(text, sizeof(text));
        block->Describe(writer, true);
    }
    cBase* copy = object->GetType()->New(pool, nullptr);
    copy->CopyFrom(object);
    delete copy;
}

cBase* ReadObject(int kind, uint32_t compatVersion, cMemPool* pool) {
    cFile file;
    if (!file.Open(ScratchPath().c_str())) std::abort();
    cBase* object = Classes()[kind < 7 ? kind : 3]->New(pool, nullptr);
    if (kind < 7) {
        object->Read(file, pool);
    } else {
        cReadBlock block(file, 3, false);
        static_cast<gcDesiredString*>(object)->ReadCompat(block, compatVersion);
        block.End();
    }
    file.Close(false);
    return object;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = Ready();
    static cStaticMemPool s_worldPool("FuzzDesiredWorld", 0x10000, 0);
    static const cWorld s_world(s_worldPool);
    static cStaticMemPool s_pool("FuzzDesired", 0x100000, 0);
    (void)s_bReady;
    if (size < HEAD) return 0;
    if (!WriteFuzzObjectFile(ScratchPath(), data + HEAD, size - HEAD)) return 0;
    const uint32_t used = s_pool.GetAllocator()->GetUsedSize();
    gcEventParams params;
    gcScriptFrame frame;
    FillScript(s_world, data, params, frame);
    {
        const gcScriptContext context(&params, &frame, nullptr);
        cBase* object = ReadObject(data[0] % 8, data[1] % 4, &s_pool);
        Exercise(object, &s_pool);
        delete object;
    }
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}
