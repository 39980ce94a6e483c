/*
 * Builds the title menu into a game and writes it out. WriteTitle bakes the font and writes its
 * files and the badge's, then adds objects for them to the game's groups, makes the string table,
 * the dialog and the system messages, and joins them up before saving. FillDialog has to run
 * before WireTitle, because it fills the array of handles by which WireTitle finds the buttons.
 * Makers return null on failure, which is checked before their results are used. The code is left
 * out of Final builds.
 */
#include "demotitle.h"

#include "ccore/cgroup.h"
#include "ccore/cmempool.h"
#include "ccore/cnewobject.h"
#include "eengine/emodels/efont.h"
#include "eengine/emodels/esprite.h"
#include "eengine/erender/estandardspritemtl.h"
#include "eengine/erender/etexturemap.h"
#include "efontwriter.h"
#include "espritewriter.h"
#include "gcgamecore/gcaction/gcdoconsoleop.h"
#include "gcgamecore/gcaction/gcdouishowdialog.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcenumerationentry.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gcmessagehandler.h"
#include "gcgamecore/gcscript/gcstring.h"
#include "gcgamecore/gcscript/gcstringtable.h"
#include "gcgamecore/gcui/gcuibutton.h"
#include "gcgamecore/gcui/gcuidialog.h"

#if !defined(KG_FINAL)
namespace {

using kgDemoGame::NUM_TITLE_BUTTONS;

constexpr uint32_t BUTTON_COLOUR = 0xFFD8D8D8u;
constexpr uint32_t FOCUSED_COLOUR = 0xFFFFD040u;
constexpr float BUTTON_SIZE[2] = {240.0f, 28.0f};
// The console operation that ends the program.
constexpr int32_t CONSOLE_QUIT = 0;

// A new object of the class in the game's group for it.
template <class T>
T* AddToGame(gcGame& game, const cGUID& guid, const char* name) {
    // Null comes back when the game has no group for the class or the group cannot create the
    // object, so callers must check; the name is set only on a real object.
    cGroup* group = game.FindGroup(T::Type());
    auto* object =
        group ? static_cast<T*>(group->CreateObject(T::Type(), guid, cMemPool::GetPool(group), false, false))
              : nullptr;
    if (object) object->SetName(name);
    return object;
}

// Returning false lets a caller report and give up in one expression; a null error is accepted
// here and just drops the text.
bool Fail(std::string* error, const char* what) {
    if (error) *error = what;
    return false;
}

bool Save(cObject& object, std::string* error, const char* what) {
    object.SetDirty();
    return object.Save() || Fail(error, what);
}

// The heading, then the buttons: refs[0] and refs[1 + i].
gcStringTable* MakeStrings(gcGame& game, gcStringRef* refs) {
    auto* table = AddToGame<gcStringTable>(
        game, cGUID(kgDemoGame::TITLE_GUID_FIRST, kgDemoGame::TITLE_STRINGS), "TitleStrings");
    if (!table) return nullptr;
    cMemPool* pool = cMemPool::GetPool(table);
    // The bound is inclusive because the heading comes first: with five buttons there are six
    // strings, and refs[1] belongs to TITLE_BUTTONS[0]. refs therefore needs room for 1 +
    // NUM_TITLE_BUTTONS entries.
    for (int i = 0; i <= NUM_TITLE_BUTTONS; ++i) {
        auto* string = static_cast<gcString*>(cNewObject<gcString>(pool, table));
        string->SetText(i == 0 ? kgDemoGame::TITLE_HEADING : kgDemoGame::TITLE_BUTTONS[i - 1]);
        table->AddString(string, refs[i]);
    }
    return table;
}

template <class T>
T* AddControl(gcUIDialog& dialog, int row, const char* name) {
    gcUIWidgetGroup& root = dialog.GetRoot();
    auto* control = static_cast<T*>(cNewObject<T>(cMemPool::GetPool(&dialog), &root));
    control->SetName(name);
    // The control goes into the dialog as well as into a cell of its root grid: FillDialog later
    // finds the buttons through the dialog by handle.
    dialog.AddControl(control);
    root.AddWidget(gcUIWidgetGroup::Cell{row, 0}, control);
    return control;
}

void Label(gcUITextControl& control, const gcStringRef& text, eFont* font) {
    control.SetTextString(text);
    control.SetFont(font);
    control.SetAlignment(5);
    control.SetColor(gcUITextControl::COLOR_NORMAL, BUTTON_COLOUR);
    control.SetColor(gcUITextControl::COLOR_FOCUSED, FOCUSED_COLOUR);
    control.SetTextFlags(gcUITextControl::TF_TEXTSHADOW);
    control.SetControlFlags(0);
    control.SetSize(mVector2(BUTTON_SIZE[0], BUTTON_SIZE[1]));
}

// The badge, the heading and the buttons down one column; each button's up and down neighbours are
// the buttons beside it.
void FillDialog(gcUIDialog& dialog, const gcStringRef* refs, eFont* font, eSprite* badge,
                uint32_t buttons[NUM_TITLE_BUTTONS]) {
    // Seven rows for five buttons: the badge in row 0, the heading in row 1 and the buttons in
    // rows 2 to 6.
    dialog.GetRoot().SetGridSize(2 + NUM_TITLE_BUTTONS, 1);
    auto* logo = AddControl<gcUIControl>(dialog, 0, "Badge");
    logo->SetStateSprite(gcUIControl::STATE_ENABLED, badge);
    auto* heading = AddControl<gcUITextControl>(dialog, 1, "Heading");
    Label(*heading, refs[0], font);
    heading->SetMargins(0, 12, 0, 4);
    for (int i = 0; i < NUM_TITLE_BUTTONS; ++i) {
        auto* button = AddControl<gcUIButton>(dialog, 2 + i, "Button");
        Label(*button, refs[1 + i], font);
        button->SetFlag(gcUIWidget::UIWF_FOCUSABLE, true);
        button->SetMargins(0, 2, 0, 2);
        buttons[i] = button->GetHandle();
    }
    // A second pass, since a button's lower neighbour has no handle until the first pass has made
    // them all. The ends do not wrap: the first button gets no upper neighbour and the last no
    // lower one.
    for (int i = 0; i < NUM_TITLE_BUTTONS; ++i) {
        gcUIWidget* button = dialog.Get(buttons[i]);
        if (i > 0) button->SetNeighbor(gcUIWidget::NEIGHBOR_UP, buttons[i - 1]);
        if (i + 1 < NUM_TITLE_BUTTONS) button->SetNeighbor(gcUIWidget::NEIGHBOR_DOWN, buttons[i + 1]);
    }
    dialog.SetInitialFocusHandle(buttons[0]);
}

// The game's system messages, by which dialogs and widgets name what their handlers answer.
gcEnumeration* MakeSystemMessages(gcGame& game) {
    auto* messages = AddToGame<gcEnumeration>(
        game, cGUID(kgDemoGame::TITLE_GUID_FIRST, kgDemoGame::TITLE_MESSAGES), "SystemMessages");
    if (!messages) return nullptr;
    cMemPool* pool = cMemPool::GetPool(messages);
    // The order of adding is what ties entry n to message n; the generated names only number them.
    // AnswerConfirm relies on this when it asks for the entry at MSG_CONFIRM.
    for (int i = 0; i < kgDemoGame::NUM_SYSTEM_MESSAGES; ++i) {
        auto* entry = static_cast<gcEnumerationEntry*>(cNewObject<gcEnumerationEntry>(pool, messages));
        entry->SetName(("SystemMessage" + std::to_string(i)).c_str());
        gcEnumerationEntryRef ref;
        messages->AddEntry(entry, ref);
    }
    game.m_hSystemMessages = messages;
    return messages;
}

// Shows the title on the whole screen with the focus, or hides it.
gcDoUIShowDialog* ShowTitle(cMemPool* pool, cBase* owner, gcUIDialog* title, bool show) {
    auto* action = static_cast<gcDoUIShowDialog*>(cNewObject<gcDoUIShowDialog>(pool, owner));
    action->m_dialog.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_FIXED;
    action->m_dialog.m_Helper.m_hObject = title;
    action->m_nFlags =
        show ? gcDoUIShowDialog::FLAG_SHOW | gcDoUIShowDialog::FLAG_FOCUS | gcDoUIShowDialog::FLAG_FULLSCREEN
             : gcDoUIShowDialog::FLAG_FULLSCREEN;
    return action;
}

// A handler of the button's confirm message that runs the action.
void AnswerConfirm(gcUIWidget& button, const gcEnumeration& messages, gcExpression* action) {
    // The pieces nest: the button holds the handler, the handler its script and the script the
    // action. Handler and script come from the button's pool, while the action is made by the
    // caller.
    cMemPool* pool = cMemPool::GetPool(&button);
    auto* handler = static_cast<gcMessageHandler*>(cNewObject<gcMessageHandler>(pool, &button));
    handler->m_Message = messages.GetEntry(gcUIWidget::MSG_CONFIRM);
    auto* script = static_cast<gcEvent*>(cNewObject<gcEvent>(pool, handler));
    script->GetList().Append(action);
    handler->m_pScript.Set(script);
    button.GetHandlers().Add(handler);
}

// The game opens on the title; "Play" closes it, which lets the first map start, and "Quit" ends
// the program.
void WireTitle(gcGame& game, gcUIDialog& title, const gcEnumeration& messages,
               const uint32_t buttons[NUM_TITLE_BUTTONS]) {
    // The opening action comes from the game's pool because the game's event holds it; the actions
    // below come from the dialog's pool, as its buttons hold them.
    game.GetEvent(gcGame::EVENT_GAMESTARTED)
        .GetList()
        .Append(ShowTitle(cMemPool::GetPool(&game), nullptr, &title, true));
    cMemPool* pool = cMemPool::GetPool(&title);
    AnswerConfirm(*title.Get(buttons[kgDemoGame::TITLE_PLAY]), messages,
                  ShowTitle(pool, nullptr, &title, false));
    auto* quit = static_cast<gcDoConsoleOp*>(cNewObject<gcDoConsoleOp>(pool, nullptr));
    quit->m_nOperation = CONSOLE_QUIT;
    AnswerConfirm(*title.Get(buttons[kgDemoGame::TITLE_QUIT]), messages, quit);
}

// The pages' and the badge's textures and materials: the game's groups list them, so that the game
// loads them before the font and the sprite that name them.
bool ListPages(gcGame& game, int pages) {
    // After the first failure ok stays false and && skips the rest. Names and GUIDs must follow
    // eWriteFontPack's numbering, page i being PAGE_TEXTURE_GUID + i and PAGE_MATERIAL_GUID + i,
    // or the game would list objects that match no written page.
    bool ok = true;
    for (int i = 0; i < pages; ++i) {
        const std::string page = "DemoFont_page" + std::to_string(i);
        ok = ok &&
             AddToGame<eTextureMap>(game, cGUID(DEMO_FONT_GUID_FIRST, PAGE_TEXTURE_GUID + uint32_t(i)),
                                    page.c_str()) &&
             AddToGame<eStandardSpriteMtl>(
                 game, cGUID(DEMO_FONT_GUID_FIRST, PAGE_MATERIAL_GUID + uint32_t(i)), page.c_str());
    }
    return ok &&
           AddToGame<eTextureMap>(game, cGUID(DEMO_SPRITE_GUID_FIRST, SPRITE_TEXTURE_GUID), "DemoSprite") &&
           AddToGame<eStandardSpriteMtl>(game, cGUID(DEMO_SPRITE_GUID_FIRST, SPRITE_MATERIAL_GUID),
                                         "DemoSprite");
}

}  // namespace

bool kgDemoGame::WriteTitle(gcGame& game, const std::string& folder, const char* ttfPath,
                            std::string* error) {
    eBakedFont baked;
    // Codes 32 to 126 at 16 pixels. These files are written before the game is touched, and the
    // first step to fail ends the chain.
    if (!eBakeFont(ttfPath, 16, 32, 126, &baked, error) ||
        !eWriteFontPack(folder, baked, "DemoFont", DEMO_FONT_GUID_FIRST, error) ||
        !eWriteSpritePack(folder, eDemoSpriteImage(), "DemoSprite", DEMO_SPRITE_GUID_FIRST, error))
        return false;
    // The font and the badge are the font writer's files: the game holds them by reference.
    auto* font = AddToGame<eFont>(game, cGUID(DEMO_FONT_GUID_FIRST, FONT_GUID), "DemoFont");
    auto* badge = AddToGame<eSprite>(game, cGUID(DEMO_SPRITE_GUID_FIRST, SPRITE_GUID), "DemoSprite");
    if (!ListPages(game, static_cast<int>(baked.pages.size())))
        return Fail(error, "cannot list the font's pages");
    gcStringRef refs[1 + NUM_TITLE_BUTTONS];
    gcStringTable* strings = MakeStrings(game, refs);
    auto* dialog = AddToGame<gcUIDialog>(game, cGUID(TITLE_GUID_FIRST, TITLE_DIALOG), TITLE_DIALOG_NAME);
    gcEnumeration* messages = MakeSystemMessages(game);
    // The makers above were run without checks, so this test has to come before FillDialog and
    // WireTitle dereference the results.
    if (!font || !badge || !strings || !dialog || !messages)
        return Fail(error, "cannot make the title's objects");
    uint32_t buttons[NUM_TITLE_BUTTONS];
    FillDialog(*dialog, refs, font, badge, buttons);
    WireTitle(game, *dialog, *messages, buttons);
    // The first failure stops the saving and leaves earlier objects saved. The game's own changes,
    // such as its start event and message handle, are not saved here and remain for the caller.
    return Save(*strings, error, "cannot write the title's strings") &&
           Save(*messages, error, "cannot write the system messages") &&
           Save(*dialog, error, "cannot write the title dialog");
}
#endif
