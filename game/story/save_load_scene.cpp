/*
 * Runs the save and load screen for its four callers. OnInit takes the mode off the caller's
 * stack, scans the slot files into the context's summaries and damaged set, and builds the widgets
 * that the mode needs. Pointing at a row sets the selected slot, which later saves and loads act
 * on. From there Update and OnFadeEnd share one state machine: Update polls the input and steps
 * the confirmation, OnFadeEnd opens the screen and carries out a leave that was faded. Saves are
 * queued and finished later by CollectSaves, which has to run to the end before the scene goes.
 */
#include "game/story/save_load_scene.h"

#include <cstdio>
#include <utility>

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"
#include "engine/draw/planes/text_label_plane.h"
#include "game/data/chara_database.h"
#include "game/data/game_data_root.h"
#include "game/gui/scene_context.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/audio/bgm_player.h"
#include "game/gui/game_input.h"
#include "game/gui/graphic_object.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/scene_requests.h"
#include "game/gui/symbol_manager.h"
#include "game/gui/text_object.h"
#include "game/gui/yes_no_dialog.h"
#include "game/story/story_root.h"

namespace VDR {

using orvascoEngine::CErrorLog;
using orvascoEngine::ref_ptr;

namespace {

constexpr int kMusicFade = 30;
// Where a load from the title goes on to; OnSlotButton puts it in kVarNext and OnFadeEnd jumps
// there.
constexpr int kRunnerScene = 6;
// The symbol of an ace file that the detail's ace picture shows.
constexpr const char* kAcePicture = "BEFORE_LEFT";
// Glyphs made ahead a frame at most: the first render of a glyph at four times a label's size
// costs up to 80 microseconds.
constexpr int kGlyphsPerFrame = 8;

// An object that is null or no text object is passed over, since the cast then gives null. The
// weight has to be set before the render to show; 0 keeps the label's own weight.
// MakeSaveTextsAhead imitates these steps, so a change here belongs there too.
void SetText(CGuiObject* obj, const std::string& text, int weight = 0)
{
    auto* t = dynamic_cast<CTextObject*>(obj);
    if (!t)
        return;
    if (weight > 0)
        t->Renderer().SetWeight(weight);
    t->SetLabelText(text);
    t->RenderAntialias4x();
}

// A number item; a text item in its place shows the digits.
void SetNumber(CGuiObject* obj, int value)
{
    // A null object fails this cast as well and goes on to SetText, which ignores it.
    if (auto* n = dynamic_cast<CNumberBase*>(obj))
        n->SetValue(value);
    else
        SetText(obj, std::to_string(value));
}

// Gives null for a missing panel. SetText, SetNumber and Show accept null, so a screen that lacks
// an item simply does without it.
CGuiObject* Item(IPanel* panel, const char* name) { return panel ? panel->FindChild(name) : nullptr; }

void Show(CGuiObject* obj, bool shown)
{
    if (obj)
        obj->SetVisible(shown);
}

// Hides or shows every item of a row or the detail at once.
void ShowAll(IPanel* panel, bool shown)
{
    if (auto* p = dynamic_cast<CPanel*>(panel))
        p->SetAllVisible(shown);
}

std::string Padded(int value, int width)
{
    // The width is a minimum: Padded(7, 3) gives "007" and Padded(1234, 3) gives "1234".
    char text[32];
    std::snprintf(text, sizeof text, "%0*d", width, value);
    return text;
}

const std::string& NotSavedText()
{
    // Converted once, at the first call; being static, the text outlives the reference handed out.
    static const std::string text = orvascoEngine::Utf8ToSjis("ゲームを記録できませんでした。");
    return text;
}

} // namespace

const std::string& DamagedSlotText()
{
    static const std::string text = orvascoEngine::Utf8ToSjis("（壊れた記録）");
    return text;
}

const std::string& DamagedSlotMessage()
{
    static const std::string text = orvascoEngine::Utf8ToSjis("この記録は壊れているため、読み込めません。");
    return text;
}

CSaveLoadContext::CSaveLoadContext()
{
    // The empty set is stored under the empty name from the start, so symbols is never null. The
    // sets are held by pointer, so adding further files to the map does not move the one that
    // symbols points at.
    symbols = (aceSymbols[std::string()] = std::make_unique<CSymbolManager>()).get();
    variables[kVarMode] = kSaveLoadFromInter;
    // No slot is selected until the pointer reaches a row; SaveSelected refuses -1.
    variables[kVarSlot] = -1;
}

// Defined here because the header only declares CSymbolManager, and destroying the map of unique
// pointers needs the complete type.
CSaveLoadContext::~CSaveLoadContext() = default;

void FillSaveSlot(IPanel* row, const CProgressSummary* summary, int slot, const CScenarioTable* scenarios,
                  bool showBarWhenEmpty, bool clearOnly, bool damaged)
{
    if (!row)
        return;
    // Slots count from 0 and rows from 1: slot 0 reads "001." and slot 99 reads "100.".
    SetText(Item(row, "DATA_NUMBER"), Padded(slot + 1, 3) + ".");
    CGuiObject* bar = Item(row, "DATA_BAR");
    // Tested before the summary, so a slot listed as damaged shows as such whatever else is known
    // of it. Each branch sets the visibility of the whole row first and then brings back single
    // items; the other order would hide them again.
    if (damaged) {
        ShowAll(row, false);
        Show(Item(row, "DATA_NUMBER"), true);
        Show(bar, true);
        if (bar)
            bar->SetActive(true);
        SetText(Item(row, "HERONAME"), DamagedSlotText());
        Show(Item(row, "HERONAME"), true);
        return;
    }
    const std::int32_t chapter = summary ? summary->ints[CProgressSummary::kScenario] : -1;
    // With clearOnly, a missing scenario table makes every slot empty, since no chapter can then
    // be recognised as a clear one.
    const bool empty = !summary || (clearOnly && !(scenarios && IsClearChapter(*scenarios, chapter)));
    if (empty) {
        ShowAll(row, false);
        Show(Item(row, "DATA_NUMBER"), true);
        Show(bar, showBarWhenEmpty);
        // A hidden bar cannot be chosen.
        if (bar)
            bar->SetActive(showBarWhenEmpty);
        SetText(Item(row, "HERONAME"), "--------");
        Show(Item(row, "HERONAME"), true);
        return;
    }
    ShowAll(row, true);
    if (bar)
        bar->SetActive(true);
    // A chapter the table does not have shows no number.
    const CScenarioEntry* entry = scenarios ? scenarios->Find(chapter) : nullptr;
    // The number is asked for only when the entry was found, and that also proves scenarios is not
    // null. Chapter number 5 reads "05"; an unknown chapter clears the text left by an earlier
    // fill.
    SetText(Item(row, "SCENARIO"), entry ? Padded(scenarios->GetNumberField(chapter), 2) : std::string());
    SetText(Item(row, "HERONAME"), LeadFullName(summary->ints[CProgressSummary::kLead]));
    SetNumber(Item(row, "LV"), summary->ints[CProgressSummary::kLeadLevel]);
    SetNumber(Item(row, "JUKUREN"), summary->ints[CProgressSummary::kProficiency]);
    SetNumber(Item(row, "TURN"), summary->ints[CProgressSummary::kTurns]);
    SetNumber(Item(row, "BP"), summary->ints[CProgressSummary::kBp]);
    SetNumber(Item(row, "FP"), summary->ints[CProgressSummary::kFp]);
}

CSaveLoadScene::CSaveLoadScene() = default;

CSaveLoadScene::~CSaveLoadScene()
{
    // A scene dropped at once (the game ends) still finishes its writes; the failures are logged.
    for (const PendingSave& save : m_saving)
        LogSaveFailure(save.write->Name(), save.write->Wait());
    // The ace picture shows sprites of the context's symbol set: the screen goes first.
    DeleteAllChildren();
}

std::string CSaveLoadScene::Folder() const
{
    // Without a story root the default folder is used, so scanning, saving and loading still agree
    // on one place.
    IStoryRoot* root = StoryRootOf(m_context);
    return root ? root->SaveFolder() : std::string(kSaveFileFolder);
}

IPanel* CSaveLoadScene::Row(int slot) const
{
    // Slot 37 is row 7 of page 3. Callers get null for a slot out of range as well as for a page
    // or row that the screen does not have.
    if (!m_pages || slot < 0 || slot >= kPages * kRowsPerPage)
        return nullptr;
    auto* page = dynamic_cast<IPanel*>(m_pages->FindChildByKey(slot / kRowsPerPage));
    return page ? dynamic_cast<IPanel*>(page->FindChildByKey(slot % kRowsPerPage)) : nullptr;
}

void CSaveLoadScene::Return(CSceneContext& ctx)
{
    if (ISceneRequests* requests = GetSceneRequests())
        requests->ReturnScene();
}

void CSaveLoadScene::OnInit(CSceneContext& ctx)
{
    InheritContext(ctx);
    // Taken off the stack before anything else can push on it, so that the caller's value is the
    // one read.
    m_mode = SaveLoadArguments::Pop(ctx).mode;
    if (m_mode < kSaveLoadFromTitle || m_mode > kSaveLoadForHandover) {
        CErrorLog::Instance().Out("save and load: no mode %d; back to the caller", m_mode);
        // The caller still finds one answer on its stack. State -1 matches no case in Update or
        // OnFadeEnd, so the scene takes no further step while the return is pending.
        SaveLoadResult{SaveLoadResult::kCancelled}.Push(ctx);
        SetState(-1);
        Return(ctx);
        return;
    }
    IStoryRoot* root = StoryRootOf(ctx);
    m_guiDef.LoadFile(root ? root->KeyValue("DATA") : std::string());
    // Has to come before SelectPage and ReadAcesAhead, which both work from these lists.
    ScanSaveSlots(Folder(), &m_context.summaries, &m_context.damaged);
    m_context.variables[CSaveLoadContext::kVarMode] = m_mode;
    m_context.variables[CSaveLoadContext::kVarNext] = -1;

    m_root = m_guiDef.CreateObject(kScreenObject);
    if (!m_root)
        CErrorLog::Instance().Out("save and load: no screen \"DATA\"");
    else {
        AddChild(m_root, 0);
        m_root->Reset(m_context);
    }
    // Without a screen the cast gives null, every find below gives null too, and the code that
    // follows skips those parts.
    auto* screen = dynamic_cast<IPanel*>(m_root);
    auto find = [screen](const char* path) { return screen ? screen->FindByPath(path) : nullptr; };
    m_pageNumber = find("PANEL1/PAGE_NUMBER");
    m_detail = dynamic_cast<CPanel*>(find("PANEL2"));
    m_pages = dynamic_cast<CCtrlPanel*>(find("PANEL1/PANEL"));
    m_veil = find("BLACK");
    m_message = find("MESSAGE");
    Show(m_message, false);

    GuiHandler slotHandler;
    slotHandler.BindMember(this, &CSaveLoadScene::OnSlotButton);
    // One handler serves all the rows: each bar carries its slot number as the event value, which
    // OnSlotButton reads back.
    for (int n = 0; n < kPages * kRowsPerPage; ++n) {
        IPanel* row = Row(n);
        if (!row)
            continue;
        if (auto* bar = dynamic_cast<CButton*>(row->FindChild("DATA_BAR")))
            BindHandler(bar, slotHandler, n);
    }
    // Rows are filled a page at a time as their page is shown: rendering the text of all ten
    // pages took several frames.
    m_pageFilled.fill(false);

    int page = root ? root->GetSaveListPage() : 0;
    // The page comes from outside the scene and is used as an index into m_pageFilled, so a value
    // outside 0..9 becomes 0, here and in the story root.
    if (page < 0 || page >= kPages) {
        page = 0;
        if (root)
            root->SetSaveListPage(0);
    }
    SelectPage(page);
    ShowSlotDetail(nullptr, m_context);
    // Both of these need what was set up above: the summaries, and the labels of row 0 and the
    // detail whose settings are copied.
    ReadAcesAhead();
    MakeSaveTextsAhead();

    GuiHandler pageHandler;
    pageHandler.BindMember(this, &CSaveLoadScene::OnPageButton);
    // The values 0 and 1 are what OnPageButton tells back from forward by.
    for (auto [path, value] : {std::pair{"PANEL1/PAGE_LEFT", 0}, std::pair{"PANEL1/PAGE_RIGHT", 1}}) {
        if (auto* button = dynamic_cast<CButton*>(find(path)))
            BindHandler(button, pageHandler, value);
    }
    // A screen may offer a button that leaves as the right button does.
    if (auto* back = dynamic_cast<CButton*>(find("PANEL1/RETURN"))) {
        GuiHandler backHandler;
        backHandler.BindMember(this, &CSaveLoadScene::OnReturnButton);
        BindHandler(back, backHandler, 0);
    }
    Show(m_veil, false);
    // Bound before any fade is started, because the end of a fade is what moves kOpening and the
    // leaving states on.
    m_fade.Bind(ScreenFadeOf(ctx), this, &CSaveLoadScene::OnFadeEnd);

    // Between chapters the scene opens without a fade or music of its own: it is idle at once and
    // returns before the dialog and the opening fade below are reached.
    if (m_mode == kSaveLoadFromInter) {
        if (ctx.input)
            ctx.input->SetLocked(false);
        // Set before the choice panel is made, so that the early return for a missing panel still
        // leaves the list in use.
        SetState(kIdle);
        m_choice = m_guiDef.CreateObject("SAVELOAD");
        if (!m_choice) {
            CErrorLog::Instance().Out("save and load: no panel \"SAVELOAD\"");
            return;
        }
        AddChild(m_choice, 1);
        m_choice->Reset(m_context);
        // Made now and kept hidden and inactive; OpenConfirmation shows it and Update makes it
        // active once it has faded in.
        m_choice->SetActive(false);
        m_choice->SetVisible(false);
        GuiHandler choiceHandler;
        choiceHandler.BindMember(this, &CSaveLoadScene::OnChoiceButton);
        auto* panel = dynamic_cast<IPanel*>(m_choice);
        // OnChoiceButton saves on 0 and loads on any other value.
        for (auto [name, value] : {std::pair{"SAVE", 0}, std::pair{"LOAD", 1}}) {
            if (auto* button = dynamic_cast<CButton*>(Item(panel, name)))
                BindHandler(button, choiceHandler, value);
        }
        return;
    }
    if (m_mode == kSaveLoadAfterEnding) {
        m_dialog = new CYesNoDialog;
        AddChild(m_dialog, 1);
        m_dialog->OnInit(m_context);
        m_dialog->SetActive(false);
        m_dialog->SetVisible(false);
        GuiHandler dialogHandler;
        dialogHandler.BindMember(this, &CSaveLoadScene::OnDialogButton);
        // OnDialogButton saves on 0; 1 just closes the dialog.
        m_dialog->BindButtons(dialogHandler, 0, 1);
        // The dialog gets an empty cancel handler; Update watches the cancel button itself while
        // the confirmation is shown.
        m_dialog->SetCancelHandler(CYesNoDialog::CancelHandler());
        m_dialog->SetX(320);
        m_dialog->SetY(240);
    }
    // For the handover no track is loaded, so whatever the caller plays is left alone on arrival.
    if (m_mode != kSaveLoadForHandover && ctx.musicPlayer) {
        ctx.musicPlayer->LoadByName("STATUS");
        ctx.musicPlayer->FadeIn(kMusicFade);
    }
    m_fade.FadeIn(kStoryFadeFrames);
    // The screen stays inactive through the fade; OnFadeEnd activates it when it finds this state.
    SetState(kOpening);
    if (m_root)
        m_root->SetActive(false);
}

void CSaveLoadScene::FillSlot(int slot)
{
    // The two saving modes keep the bar on empty slots, as those are places to save into; the
    // loading modes hide it. The handover alone treats a save that is not a clear save as empty.
    IGameDataRoot* data = GameDataOf(m_context);
    auto it = m_context.summaries.find(slot);
    FillSaveSlot(Row(slot), it == m_context.summaries.end() ? nullptr : it->second.get(), slot,
                 data ? &data->Scenarios() : nullptr, m_mode == kSaveLoadFromInter || m_mode == kSaveLoadAfterEnding,
                 m_mode == kSaveLoadForHandover, m_context.damaged.count(slot) != 0);
}

void CSaveLoadScene::RefuseDamaged(int slot)
{
    // Nothing is removed or written: the file stays for whoever can mend it.
    m_context.summaries.erase(slot);
    // The insert reports true only the first time, so the row is drawn again once and later
    // choices of the same slot just repeat the message.
    if (m_context.damaged.insert(slot).second)
        FillSlot(slot);
    // A screen without a message line has the story root show the text instead.
    if (!m_message) {
        if (IStoryRoot* root = StoryRootOf(m_context))
            root->ShowMessage(DamagedSlotMessage());
        return;
    }
    SetText(m_message, DamagedSlotMessage());
    Show(m_message, true);
}

void CSaveLoadScene::ClearMessage() { Show(m_message, false); }

int CSaveLoadScene::LoadSelected()
{
    const int slot = m_context.variables[CSaveLoadContext::kVarSlot];
    IGameDataRoot* data = GameDataOf(m_context);
    if (!data)
        return 0;
    // A slot already listed as damaged is not tried again: it goes straight to the refusal. It
    // leaves the list when CollectSaves finishes a new save into it.
    const bool listedDamaged = m_context.damaged.count(slot) != 0;
    if (!listedDamaged && LoadFromSlot(data->Progress(), slot, Folder()) == 1)
        return 1;
    // A file that vanished since the list was made leaves the scene as it was.
    std::string path;
    SaveSlotFileName(Folder(), slot, &path);
    CProgressSummary unused;
    // The file is read again merely to learn why the load failed. A result of 2 is taken as
    // damaged; with any other the slot keeps its row and nothing is shown.
    if (!listedDamaged && ReadSaveFile(path, &unused) != 2)
        return 0;
    RefuseDamaged(slot);
    return -1;
}

// Needs a page in 0..9, which OnInit and OnPageButton see to. A page is filled once; later changes
// to a slot go through FillSlot directly, so the flag never has to be cleared.
void CSaveLoadScene::SelectPage(int page)
{
    m_page = page;
    if (!m_pageFilled[static_cast<size_t>(page)]) {
        m_pageFilled[static_cast<size_t>(page)] = true;
        for (int row = 0; row < kRowsPerPage; ++row)
            FillSlot(page * kRowsPerPage + row);
    }
    if (m_pages)
        m_pages->Select(page);
    SetText(m_pageNumber, std::to_string(page + 1));
}

std::string CSaveLoadScene::AceSymbolFile(const CProgressSummary& summary) const
{
    IGameDataRoot* data = GameDataOf(m_context);
    std::string symbolFile;
    const CCharaDefinition* def = data ? data->Characters().Find(summary.ints[9]) : nullptr;
    // Climbs from the character to its parents until one names a file: if the character has none
    // and its parent has one, the parent's is returned. The guard ends the walk after 64
    // definitions, so a chain that loops back on itself cannot hang the scene.
    for (int guard = 0; def && symbolFile.empty() && guard < 64; ++guard) {
        symbolFile = def->mapFile;
        def = def->parent.get();
    }
    return symbolFile;
}

CSymbolManager& CSaveLoadScene::AceSymbols(const std::string& file)
{
    // The reference is to the map's own entry, so the new set is stored before its file is read. A
    // file that brings nothing is therefore not read again at each pointing; its set just stays
    // without the picture.
    std::unique_ptr<CSymbolManager>& set = m_context.aceSymbols[file];
    if (!set) {
        set = std::make_unique<CSymbolManager>();
        // The picture's planes are loaded with the file, so that showing it reads nothing.
        if (!file.empty()) {
            set->LoadFile(file);
            set->LoadPictures(set->FindSymbolId(kAcePicture));
        }
    }
    return *set;
}

void CSaveLoadScene::ReadAcesAhead()
{
    // The game being played may have an ace that no listed save has. Its file is read at once
    // rather than queued, as a save can be made right after the arrival.
    if (m_mode == kSaveLoadFromInter || m_mode == kSaveLoadAfterEnding) {
        if (IGameDataRoot* data = GameDataOf(m_context))
            AceSymbols(AceSymbolFile(data->Progress().Summary()));
    }
    for (const auto& [slot, summary] : m_context.summaries) {
        if (!summary)
            continue;
        // The file name is worked out now and kept by value. The step runs in a later frame, when
        // the summary may have been erased by RefuseDamaged or read anew by CollectSaves.
        m_readAhead.Post([this, file = AceSymbolFile(*summary)] {
            // Several saves often share an ace file; whichever step comes second finds the set and
            // reports that it did nothing.
            if (m_context.aceSymbols.count(file))
                return orvascoEngine::CFrameWorkQueue::Ran::kNothing;
            AceSymbols(file);
            return orvascoEngine::CFrameWorkQueue::Ran::kDone;
        });
    }
}

void CSaveLoadScene::MakeSaveTextsAhead()
{
    using Ran = orvascoEngine::CFrameWorkQueue::Ran;
    IGameDataRoot* data = GameDataOf(m_context);
    if (!data || (m_mode != kSaveLoadFromInter && m_mode != kSaveLoadAfterEnding))
        return;
    // As SetText will render each: the label's own settings with the text (and weight) it gets.
    auto ask = [this](CGuiObject* obj, const std::string& text, int weight) {
        auto* label = dynamic_cast<CTextObject*>(obj);
        if (!label)
            return;
        // Works on a copy, so the label itself goes on showing what it shows.
        orvascoEngine::CTextRenderer renderer = label->Renderer();
        if (weight > 0)
            renderer.SetWeight(weight);
        renderer.SetText(text);
        m_textAhead.Ask(renderer, 4);
        // The key is formed from the label's settings, the text and the weight. If FillSaveSlot or
        // ShowSlotDetail comes to format a text differently, this has to follow, or the picture
        // made here is not the one looked up.
        m_picturesAhead.push_back(label->Plane().RenderKeyOf(renderer, 3));
    };
    const CProgressSummary& live = data->Progress().Summary();
    const std::int32_t chapter = live.ints[CProgressSummary::kScenario];
    const CScenarioEntry* entry = data->Scenarios().Find(chapter);
    // As FillSaveSlot and ShowSlotDetail set them; number items draw digit sprites instead.
    IPanel* row = Row(0);
    ask(Item(row, "HERONAME"), LeadFullName(live.ints[CProgressSummary::kLead]), 0);
    for (auto [name, field] : {std::pair{"LV", CProgressSummary::kLeadLevel},
                               std::pair{"JUKUREN", CProgressSummary::kProficiency},
                               std::pair{"TURN", CProgressSummary::kTurns}, std::pair{"BP", CProgressSummary::kBp},
                               std::pair{"FP", CProgressSummary::kFp}})
        ask(Item(row, name), std::to_string(live.ints[field]), 0);
    ask(Item(m_detail, "SHUUKAI"), std::to_string(SummaryCycleNumber(live)), 0);
    if (entry) {
        ask(Item(row, "SCENARIO"), Padded(data->Scenarios().GetNumberField(chapter), 2), 0);
        ask(Item(m_detail, "CLEARCHAPTER"), std::to_string(data->Scenarios().GetNumberField(chapter)), 0);
        // The weight 700 is the one ShowSlotDetail gives the title.
        ask(Item(m_detail, "CLEARTITLE"), data->Scenarios().GetTitle(chapter), 700);
    }
    if (m_picturesAhead.empty())
        return;
    // Does one small piece a call and asks to be called again with kMore. Glyphs come first,
    // because the pictures are made from them; with three pictures the calls after the last glyph
    // answer kMore, kMore, kDone.
    m_readAhead.Post([this] {
        if (!m_textAhead.Idle()) {
            m_textAhead.Work(kGlyphsPerFrame);
            return Ran::kMore;
        }
        if (m_picturesAhead.empty())
            return Ran::kNothing;
        // Kept under the key the label's own render looks for.
        orvascoEngine::CTextLabelPlane::RenderAhead(m_picturesAhead.back());
        m_picturesAhead.pop_back();
        return m_picturesAhead.empty() ? Ran::kDone : Ran::kMore;
    });
}

void CSaveLoadScene::ShowSlotDetail(const CProgressSummary* summary, CSceneContext& ctx)
{
    if (!m_detail)
        return;
    IGameDataRoot* data = GameDataOf(m_context);
    const std::int32_t chapter = summary ? summary->ints[CProgressSummary::kScenario] : -1;
    // The same rule as clearOnly in FillSaveSlot, so the detail stays blank for a save whose row
    // reads as empty.
    const bool empty =
        !summary || (m_mode == kSaveLoadForHandover && !(data && IsClearChapter(data->Scenarios(), chapter)));
    auto* ace = dynamic_cast<CGraphicObject*>(m_detail->FindChild("ACEPILOT"));
    // The picture lets go of the shown set's sprites: a set without the ace's symbol leaves
    // the picture as it was.
    if (ace)
        ace->SetSprite(CSpriteValue());
    // Falls back to the empty set first, so a blank detail does not keep the previous ace's set as
    // the current one.
    m_context.symbols = &AceSymbols(std::string());
    if (empty) {
        m_detail->SetAllVisible(false);
        m_detail->SetVisible(true);
        Show(m_detail->FindChild("BACK"), true);
        return;
    }
    m_detail->SetAllVisible(true);
    m_detail->SetVisible(true);
    const CScenarioEntry* entry = data ? data->Scenarios().Find(chapter) : nullptr;
    SetText(m_detail->FindChild("CLEARCHAPTER"), entry ? std::to_string(data->Scenarios().GetNumberField(chapter)) : "");
    SetText(m_detail->FindChild("CLEARTITLE"), entry ? data->Scenarios().GetTitle(chapter) : "", 700);
    // The ace's picture comes from the map symbol file that holds its character's "BEFORE_LEFT"
    // clip, read ahead as a rule.
    const std::string symbolFile = AceSymbolFile(*summary);
    m_context.symbols = &AceSymbols(symbolFile);
    if (ace) {
        m_context.symbols->SetGraphicByName(ace, kAcePicture, 0, 0);
        // SetAllVisible above has shown the picture item too, so it is hidden again when no file
        // was named or the file lacks the symbol.
        ace->SetVisible(!symbolFile.empty() && m_context.symbols->FindSymbolId(kAcePicture) >= 0);
    }
    // With no cycle counted both the caption and the number are hidden; the number is still set,
    // unseen.
    const bool cycles = summary->ints[0] > 0;
    Show(m_detail->FindChild("SYUUME"), cycles);
    Show(m_detail->FindChild("SHUUKAI"), cycles);
    SetNumber(m_detail->FindChild("SHUUKAI"), SummaryCycleNumber(*summary));
}

void CSaveLoadScene::OnFadeEnd(CSceneContext& ctx)
{
    // Waits for the disk before the scene is left, as the scene's own stack, rows and messages are
    // gone afterwards.
    if (GetState() == kLeaving || GetState() == kLeavingAfterLoad)
        CollectSaves(true);
    switch (GetState()) {
    case kOpening:
        SetState(kIdle);
        ctx.ShowPointer(true);
        if (m_root)
            m_root->SetActive(true);
        break;
    case kLeaving: {
        int next = m_context.variables[CSaveLoadContext::kVarNext];
        ISceneRequests* requests = GetSceneRequests();
        // Cleared before the request, so that no further update or fade end can ask for a second
        // change of scene.
        SetState(-1);
        if (!requests)
            break;
        // kVarNext holds a scene to jump to, or -1 to go back to the caller: 6 after a load from
        // the title, -1 after a save or a handover.
        if (next >= 0)
            requests->JumpScene(next);
        else
            requests->ReturnScene();
        break;
    }
    case kLeavingAfterLoad:
        // After a load in mode 1: the answer that the button pushed goes to the caller.
        SaveLoadResult::Pop(m_context).Push(ctx);
        SetState(-1);
        Return(ctx);
        break;
    default:
        break;
    }
}

void CSaveLoadScene::Update(CSceneContext& ctx)
{
    // One step of the work made ahead in each frame, whatever the state, so that it spreads over
    // the fade as well.
    m_readAhead.Run(1);
    CollectSaves(false);
    switch (GetState()) {
    case kIdle:
        // Goes on to leave when the return button was pressed or the cancel button was just
        // released. The exchange clears the request as it reads it, so one press counts once;
        // without an input only the return button can leave.
        if (!std::exchange(m_returnAsked, false) &&
            (!ctx.input || ctx.input->GetButton(kButtonCancel) != kButtonReleased))
            break;
        CollectSaves(true);
        // Leaves as it came, without a fade, so the answer and the return are given here and
        // OnFadeEnd has no part in it.
        if (m_mode == kSaveLoadFromInter) {
            SaveLoadResult{SaveLoadResult::kCancelled}.Push(ctx);
            SetState(-1);
            Return(ctx);
            break;
        }
        // Leaving from the title goes to the title scene by a jump; the ending and the handover
        // return to their caller.
        m_context.variables[CSaveLoadContext::kVarNext] = m_mode == kSaveLoadFromTitle ? kStoryTitleScene : -1;
        // The handover's caller reads an answer, so it gets one. It is pushed here, before the
        // fade, and the return follows in OnFadeEnd.
        if (m_mode == kSaveLoadForHandover)
            SaveLoadResult{SaveLoadResult::kCancelled}.Push(ctx);
        ctx.ShowPointer(false);
        m_fade.FadeOut(kStoryFadeFrames);
        SetState(kLeaving);
        break;
    case kConfirmFadingIn:
        if (m_mode == kSaveLoadFromInter) {
            m_counter.Step();
            if (m_choice)
                m_choice->SetAlpha(m_counter.Get());
        }
        m_counter.Step();
        // The veil takes half the counter's value, so at the full 255 it stands at 127 and the
        // list stays visible beneath.
        if (m_veil)
            m_veil->SetAlpha(m_counter.Get() / 2);
        if (m_counter.IsAtEnd()) {
            if (ctx.input)
                ctx.input->SetLocked(false);
            if (m_mode == kSaveLoadFromInter && m_choice)
                m_choice->SetActive(true);
            SetState(kConfirmShown);
        }
        break;
    case kConfirmShown:
        if (ctx.input && ctx.input->GetButton(kButtonCancel) == kButtonReleased)
            SetState(kConfirmClosing);
        break;
    // The one place that closes a confirmation, whether it was answered, cancelled or met a
    // damaged file. Being a state of its own, it runs an update after the cancel was seen, so that
    // update does not also leave the scene from kIdle.
    case kConfirmClosing:
        if (ctx.input)
            ctx.input->ResetMouse();
        if (m_root)
            m_root->SetActive(true);
        Show(m_veil, false);
        if (m_choice) {
            m_choice->SetVisible(false);
            m_choice->SetActive(false);
        }
        if (m_dialog) {
            m_dialog->SetVisible(false);
            m_dialog->SetActive(false);
        }
        SetState(kIdle);
        break;
    case kLoaded:
        // Reached in the update after OnSlotButton started the fade. It pushes the answer once and
        // passes on to kLeaving, which has to happen before the fade ends: OnFadeEnd does nothing
        // for kLoaded.
        SaveLoadResult{SaveLoadResult::kLoaded}.Push(ctx);
        SetState(kLeaving);
        break;
    default:
        break;
    }
}

void CSaveLoadScene::OpenConfirmation(CSceneContext& ctx)
{
    // The list must not take clicks while the question is up; kConfirmClosing makes it active
    // again.
    if (m_root)
        m_root->SetActive(false);
    if (m_mode == kSaveLoadFromInter) {
        m_counter.Set(0, 255, 5);
        m_counter.Reset(0);
        if (m_choice) {
            // The counter has just been set back to 0, so the panel is made visible fully
            // transparent and does not flash before its fade.
            m_choice->SetAlpha(m_counter.Get());
            m_choice->SetVisible(true);
        }
        if (ctx.input)
            ctx.input->MoveCursor(320, 240, 7, {});
    } else {
        m_counter.Set(0, 255, 10);
        m_counter.Reset(0);
        if (m_dialog) {
            m_dialog->Open(0, m_context, 0);
            m_dialog->SetActive(true);
            m_dialog->SetVisible(true);
        }
    }
    if (m_veil) {
        m_veil->SetAlpha(m_counter.Get() / 2);
        m_veil->SetVisible(true);
    }
    SetState(kConfirmFadingIn);
    if (ctx.input)
        ctx.input->SetLocked(false);
}

void CSaveLoadScene::SaveSelected(CSceneContext& ctx)
{
    const int slot = m_context.variables[CSaveLoadContext::kVarSlot];
    IGameDataRoot* data = GameDataOf(m_context);
    // Without game data, or before a row was pointed at (slot -1), nothing is saved.
    if (!data || slot < 0 || slot >= kSaveSlotCount)
        return;
    PendingSave save;
    save.slot = slot;
    // A save that could not even be queued is reported now and not added to m_saving, so
    // CollectSaves does not report it a second time.
    if (QueueSaveToSlot(data->Progress(), slot, Folder(), &save.write) != 0) {
        // The old file, its summary and its row stay as they were.
        if (IStoryRoot* root = StoryRootOf(m_context))
            root->ShowMessage(NotSavedText());
        return;
    }
    m_saving.push_back(std::move(save));
}

void CSaveLoadScene::CollectSaves(bool wait)
{
    // Looks at the oldest save alone: a later write that is already done waits for those before
    // it. Two saves into one slot are thus finished in the order they were made.
    while (!m_saving.empty() && (wait || m_saving.front().write->IsDone())) {
        const PendingSave save = std::move(m_saving.front());
        m_saving.pop_front();
        const int result = save.write->Wait();
        if (result != 0) {
            LogSaveFailure(save.write->Name(), result);
            // The old file, its summary and its row stay as they were.
            if (IStoryRoot* root = StoryRootOf(m_context))
                root->ShowMessage(NotSavedText());
            // A failed save does not stop the ones queued behind it.
            continue;
        }
        std::string path;
        SaveSlotFileName(Folder(), save.slot, &path);
        // Makes the entry for a slot that was empty until now; from then on choosing it asks
        // before saving over it.
        std::unique_ptr<CProgressSummary>& summary = m_context.summaries[save.slot];
        if (!summary)
            summary = std::make_unique<CProgressSummary>();
        ReadSaveSummary(path, summary.get());
        // Has to precede FillSlot, which would otherwise draw the row as damaged still.
        m_context.damaged.erase(save.slot);
        FillSlot(save.slot);
        // The details show the slot pointed at; the pointer is still on the row just saved.
        if (save.slot == m_context.variables[CSaveLoadContext::kVarSlot])
            ShowSlotDetail(summary.get(), m_context);
    }
}

void CSaveLoadScene::OnSlotButton(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    const int slot = event->value;
    // Handled before the state is looked at, so the selection and the detail follow the pointer's
    // focus events in any state.
    if (IsFocusEvent(event)) {
        m_context.variables[CSaveLoadContext::kVarSlot] = slot;
        auto it = m_context.summaries.find(slot);
        ShowSlotDetail(it == m_context.summaries.end() ? nullptr : it->second.get(), ctx);
        return;
    }
    if (!IsDecideEvent(event) || GetState() != kIdle)
        return;
    ClearMessage();
    // The slot last pointed at decides, not the value of this event; SaveSelected and LoadSelected
    // read the same variable.
    const int selected = m_context.variables[CSaveLoadContext::kVarSlot];
    if (m_mode == kSaveLoadFromInter || m_mode == kSaveLoadAfterEnding) {
        // A damaged file is written over only when the player says so.
        if (m_context.summaries.count(selected) || m_context.damaged.count(selected))
            OpenConfirmation(ctx);
        else
            SaveSelected(ctx);
        return;
    }
    // For a file that is gone or damaged the scene stays idle, and LoadSelected has already told
    // the player what there is to tell.
    if (LoadSelected() != 1)
        return;
    m_context.variables[CSaveLoadContext::kVarNext] = m_mode == kSaveLoadFromTitle ? kRunnerScene : -1;
    m_fade.FadeOut(kStoryFadeFrames);
    if (ctx.musicPlayer)
        ctx.musicPlayer->FadeOut(kMusicFade);
    // The answer is not pushed here: the next update does it from this state.
    SetState(kLoaded);
    ctx.ShowPointer(false);
    if (m_root)
        m_root->SetActive(false);
}

void CSaveLoadScene::OnChoiceButton(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    // The fading-in state is accepted as well as the shown one; in kConfirmClosing a second press
    // finds the question already answered.
    if (!IsDecideEvent(event) || (GetState() != kConfirmFadingIn && GetState() != kConfirmShown))
        return;
    if (event->value == 0) {
        SaveSelected(ctx);
        SetState(kConfirmClosing);
        if (m_choice)
            m_choice->SetActive(false);
        return;
    }
    const int loaded = LoadSelected();
    if (loaded < 0) {
        // The choice closes so that the line under the list can be read.
        SetState(kConfirmClosing);
        if (m_choice)
            m_choice->SetActive(false);
    }
    // A file that has gone (0) leaves the choice open, so the player can still save into the slot
    // or cancel.
    if (loaded != 1)
        return;
    // Pushed on the scene's own stack; OnFadeEnd hands it to the caller after the fade.
    SaveLoadResult{SaveLoadResult::kLoadedBetweenChapters}.Push(m_context);
    m_fade.FadeOut(kStoryFadeFrames);
    if (ctx.musicPlayer)
        ctx.musicPlayer->FadeOut(kMusicFade);
    SetState(kLeavingAfterLoad);
    ctx.ShowPointer(false);
    if (m_root)
        m_root->SetActive(false);
    if (m_choice)
        m_choice->SetActive(false);
}

void CSaveLoadScene::OnDialogButton(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    // The dialog is active from the moment it opens, so an answer may come while the veil is still
    // fading in.
    if (!IsDecideEvent(event) || (GetState() != kConfirmFadingIn && GetState() != kConfirmShown))
        return;
    // Both answers close the dialog. The save is merely queued here, so closing does not wait for
    // the disk.
    SetState(kConfirmClosing);
    if (event->value == 0)
        SaveSelected(ctx);
}

void CSaveLoadScene::OnReturnButton(const ref_ptr<CGuiEvent>& event, CSceneContext&)
{
    if (IsDecideEvent(event) && GetState() == kIdle)
        m_returnAsked = true;
}

void CSaveLoadScene::OnPageButton(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    if (!IsDecideEvent(event))
        return;
    // The pages wrap round: back from page 0 gives (0 + 9) % 10 = 9 and forward from 9 gives 0.
    // Adding kPages first keeps the left side from going negative.
    int page = event->value == 0 ? (m_page + kPages - 1) % kPages : (m_page + 1) % kPages;
    ClearMessage();
    SelectPage(page);
    // Remembered outside the scene; OnInit opens on this page the next time.
    if (IStoryRoot* root = StoryRootOf(m_context))
        root->SetSaveListPage(page);
}

} // namespace VDR
