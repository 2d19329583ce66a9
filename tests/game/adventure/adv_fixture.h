// An adventure state stack over a context whose root holds real game data and a fake fade,
// and a description of compiled command lists.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/adventure/adv_context.h"
#include "game/adventure/adv_script.h"
#include "game/adventure/adv_states.h"
#include "game/adventure/party_commands.h"
#include "game/adventure/script_builders.h"
#include "game/app/adv_scene.h"
#include "game/data/ability_effect.h"
#include "game/data/chara_database.h"
#include "game/data/face_table.h"
#include "game/data/game_data_root.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/defs/definition_reader.h"
#include "game/gui/script_commands.h"
#include "game/tables/global_tables.h"
#include "tests/game/adventure/fake_fade.h"

namespace VDR::test {

// Sets up a small adventure game in memory and steps it by hand. CAdvHarness joins the root, the
// input and two message windows in one context, registers the states from it in a table and gives
// that table to the stack as its factory. Script text goes through Compile into the table, Start
// jumps to its main function, and Frame moves the stack on until Ended. Names come from
// GlobalTables, shared by the harnesses of a process, while the game data belongs to each root.
class CAdvRoot : public CFadeRoot, public IGameDataRoot {
public:
    CProgressStore& Progress() override { return progress; }
    CScenarioTable& Scenarios() override { return scenarios; }
    CCharaDatabase& Characters() override { return characters; }
    CAbilityRegistry& Skills() override { return skills; }
    CFaceTable& Faces() override { return faces; }
    IFaceSource* GetFaceTable() override { return &faces; }

    CProgressStore progress;
    CScenarioTable scenarios;
    CCharaDatabase characters;
    CAbilityRegistry skills;
    CFaceTable faces;
};

// The names every adventure test resolves.
inline void FillAdvNames()
{
    // These tables outlive a single test. Tests also use the numbers directly, so they must stay
    // as they are: the roster with id 2 is PLAYER_VORNA_2.
    CGlobalTables& g = GlobalTables();
    g.faceNames.Add("FACE_DOVAN", 0);
    g.faceNames.Add("FACE_MIRETH", 1);
    g.charaIds.Add("PLAYER_DOVAN", 0);
    g.charaIds.Add("PLAYER_MIRETH", 1);
    g.charaIds.Add("PLAYER_VORNA_2", 2);
    g.charaIds.Add("PLAYER_TEMBRA_2", 3);
    g.flagIds.Add("MET_MESSENGER", 0);
    g.flagIds.Add("MECHVORNA_IN", 1);
    g.musicNames.Add("TITLE", 0);
    g.soundEffectNames.Add("SE_CLICK", 0);
    g.soundEffectNames.Add("SE_DECIDE", 1);
}

// One line per command: its kind and operands.
inline std::vector<std::string> Describe(const CCommandList* list)
{
    std::vector<std::string> out;
    // A null list gives no lines, as an empty one does, so Main() can be called when no main
    // function was compiled.
    if (!list)
        return out;
    for (int i = 0; i < list->Size(); ++i) {
        CScriptCommand* c = list->At(i);
        std::string n = std::to_string(c->GetState());
        // The first cast that fits names the command, so a class derived from another one tested
        // here must come before its base. A kind not tested still adds a line, which keeps line i
        // the text of command i.
        if (dynamic_cast<CPushCommand*>(c))
            out.push_back("PUSH " + n);
        else if (dynamic_cast<CCallStateCommand*>(c))
            out.push_back("CALL " + n);
        else if (dynamic_cast<CReturnCommand*>(c))
            out.push_back("END");
        else if (dynamic_cast<CFadeCommand*>(c))
            out.push_back("FADE");
        else if (dynamic_cast<CWindowStateCommand*>(c))
            out.push_back("WINDOW " + n + (c->IsVisible() ? " 1" : " 0"));
        else if (dynamic_cast<CNextChapterCommand*>(c))
            out.push_back("NEXT " + n);
        else if (dynamic_cast<CValidListCommand*>(c))
            out.push_back("VALID " + n);
        else if (auto* t = dynamic_cast<CTrainCommand*>(c))
            out.push_back("TRAIN " + std::to_string(t->character) + " " + std::to_string(t->kind) + " " +
                          std::to_string(t->type) + " " + std::to_string(t->value) + " " + std::to_string(t->max));
        else if (auto* a = dynamic_cast<CTrainAllCommand*>(c)) {
            // A comma follows each id, the last too: characters 0 and 1 start the line with
            // "TRAIN_ALL 0,1, ".
            std::string ids;
            for (int id : a->characters)
                ids += std::to_string(id) + ",";
            out.push_back("TRAIN_ALL " + ids + " " + std::to_string(a->ctrl) + " " + std::to_string(a->kind) + " " +
                          std::to_string(a->type) + " " + std::to_string(a->value) + " " + std::to_string(a->max));
        } else if (dynamic_cast<CBgmCommand*>(c))
            out.push_back("BGM " + n);
        else if (dynamic_cast<CSeCommand*>(c))
            out.push_back("SE " + n);
        else
            out.push_back("? " + n);
    }
    return out;
}

// Locking forgets the mouse buttons, as the game's input does: a click is read once.
class CResettingInput : public CFakeInput {
public:
    void SetLocked(bool l) override
    {
        // Locking and unlocking both drop the two buttons; Ctrl keeps its value.
        CFakeInput::SetLocked(l);
        buttons.erase(kButtonDecide);
        buttons.erase(kButtonCancel);
    }
};

class CAdvHarness {
public:
    CAdvHarness() : stack(&owner)
    {
        FillAdvNames();
        ctx.gameRoot.Reset(&root);
        ctx.input = &input;
        ctx.windows[0] = &left;
        ctx.windows[1] = &right;
        table = new CAdvStateTable;
        RegisterAdvStates(*table, ctx);
        stack.SetFactory(orvascoEngine::ref_ptr<ISceneFactory>(table, true));
        // Reads the depth anew at each call. It captures this, so a harness must stay where it was
        // built.
        table->SetDepthSource([this] { return stack.Depth(); });
    }
    ~CAdvHarness() { ctx.gameRoot.Release(); }

    bool Compile(const std::string& body, const std::string& head = "")
    {
        CIncludeChain chain;
        // The head stands before the body, so includes and definitions in it are read before the
        // functions that use them.
        std::string text = "<?xml version=\"1.0\"?><adv>" + head + body + "</adv>";
        return CompileAdvScript(*table, text, ctx, "test", chain);
    }
    std::vector<std::string> Main() const { return Describe(table->FindFunction(kAdvMain)); }
    void Start() { stack.JumpScene(kAdvMain); }
    void Frame()
    {
        ctx.isUpdatePass = true;
        stack.Process(ctx);
        ctx.isUpdatePass = false;
        stack.Process(ctx);
    }
    bool Ended() const { return owner.GetState() == 1; }

    // Members are destroyed last to first: the stack goes before the owner, context, windows,
    // input and root it was joined to, so keep this order.
    CAdvRoot root;
    CResettingInput input;
    CAdvContext ctx;
    CMessageWindow left{0};
    CMessageWindow right{1};
    CGuiObject owner;
    CAdvStateStack stack;
    CAdvStateTable* table;
};

} // namespace VDR::test
