// The help window: a title strip that slides down from the top edge and a text strip that
// slides up from the bottom for one of the 29 help topics. While it is shown the running scenes
// stand still and the cursor graphic is hidden; a click of either button slides it out, and
// then it asks the container that runs it (the overlay's help layer) to erase it.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/gui/gui_container.h"
#include "game/gui/scene_context.h"
#include "game/gui/script_player.h"
#include "game/gui/gui_def.h"
#include "game/gui/tween.h"

namespace VDR {

class CPanel;
class IGameInput;
class IGameRoot;

// The help topics' keys: the flag names and, with "_TITLE" and "_TEXT", the definitions of the
// topic's title and text in the help file.
constexpr int kHelpTopicCount = 29;
// The key of topic 0..28; null for any other number.
const char* HelpTopicKey(int topic);

// Where the strips' panels stand once slid in: the title's at the top edge, the text's at the
// bottom edge (its children lie above it).
constexpr int kHelpTitleStripY = 0;
constexpr int kHelpTextStripY = 480;
// The rows the two strips' pictures cover once slid in, measured from the help file's
// definitions (a strip's words lie on its plate); a strip that cannot be made or has no
// picture gives none.
std::vector<CScreenRows> MeasureHelpStrips(CGuiDef& defs);

// The topics a map effect script's help element names, and their numbers.
inline constexpr std::array<const char*, 3> EffectHelpKeywords = {"SLG_START", "SLG_START2", "SLG_CHARA_METOR"};
inline constexpr std::array<int, 3> EffectHelpTopics = {0, 1, 4};

// What opens a help topic takes from the value stack (the help window, the help command and an
// effect script's help element): the topic's number.
struct HelpTopicArguments {
    int topic = 0;

    std::vector<int> Values() const { return {topic}; }
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static HelpTopicArguments Pop(CSceneContext& ctx);
};

// The help layer's window: Open pops its HelpTopicArguments and builds the topic.
class IHelpWindow : public CGuiContainer {
public:
    virtual void Open(CSceneContext& ctx) = 0;
};

enum HelpWindowState : int {
    kHelpFinished = 0,
    kHelpSlidingIn = 1,
    kHelpShown = 2,
    kHelpSlidingOut = 3,
};

// The help file's definitions, shared by the help windows of one game: read when the first
// window opens and kept, so that a later topic only builds its panels (a topic opens during a
// map's or the intermission's frames). Read again when a window names another file. A topic's
// title and text (whose text pictures are the costly part of opening) can be built ahead: a
// state that may offer the topic asks for it when it sets up, the game builds one asked topic
// a frame, and the window that opens the topic takes them.
class CHelpDefinitions {
public:
    // A topic's title and text as built from the definitions; either may be null when the file
    // lacks it.
    struct TopicParts {
        std::unique_ptr<CGuiObject> title;
        std::unique_ptr<CGuiObject> text;
    };

    // Builds topic's parts from defs (the topic must be in 0..28).
    static TopicParts BuildFrom(CGuiDef& defs, int topic);

    CHelpDefinitions() = default;
    CHelpDefinitions(const CHelpDefinitions&) = delete;
    CHelpDefinitions& operator=(const CHelpDefinitions&) = delete;
    // The prepared parts draw the definitions' pictures: they go first.
    ~CHelpDefinitions();

    // The definitions of file, read now unless they were last read from that file (parts built
    // from other definitions are dropped).
    std::shared_ptr<CGuiDef> For(const std::string& file);
    // Asks for topic's title and text from file's definitions to be built by a later
    // PrepareNext, unless they wait or are asked for already; a topic outside 0..28 is ignored.
    void Prepare(const std::string& file, int topic);
    // Builds the first asked topic; false when none was asked for. The first after the file is
    // read also loads the pictures of the window's two strips.
    bool PrepareNext();
    // topic's parts: those prepared from file's definitions (handed over), else built now (an
    // asked topic is no longer asked for).
    TopicParts Take(const std::string& file, int topic);
    // Whether topic's parts wait.
    bool IsPrepared(int topic) const { return m_prepared.count(topic) != 0; }
    // How many topics are asked for and not built yet.
    int PendingTopics() const { return static_cast<int>(m_pending.size()); }
    // How many times a file was read.
    int Reads() const { return m_reads; }
    // How many times a topic's parts were built (ahead or at opening).
    int TopicBuilds() const { return m_topicBuilds; }

private:
    TopicParts Build(int topic);

    std::string m_file;
    std::shared_ptr<CGuiDef> m_defs;
    bool m_stripPictures = false;  // the strips' pictures of m_defs are loaded
    int m_reads = 0;
    int m_topicBuilds = 0;
    std::map<int, TopicParts> m_prepared;
    std::vector<std::pair<std::string, int>> m_pending;  // file and topic, in asking order
};

class CHelpWindow : public IHelpWindow {
public:
    static constexpr int kInFrames = 15;
    static constexpr int kOutFrames = 10;

    // definitionFile: the help file (the key table's "HELP"); shared: the game's definitions
    // of it, or null for the window to read the file itself.
    explicit CHelpWindow(std::string definitionFile, std::shared_ptr<CHelpDefinitions> shared = nullptr);
    // A window that had not slid out gives the scenes, the lock and the cursor back.
    ~CHelpWindow() override;

    // A topic outside 0..28, or a help file without its two panels, ends the window at once
    // (its first update erases it) with nothing stopped, locked or hidden.
    void Open(CSceneContext& ctx) override;
    // Update pass, when active: Update, then both panels; draw pass, when visible: both panels.
    void Process(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    CPanel* TopPanel() const { return m_top; }
    CPanel* BottomPanel() const { return m_bottom; }

private:
    // Scenes, lock and cursor as they were at opening.
    void Restore(IGameInput* input);
    void FollowTweens();

    std::string m_file;
    std::shared_ptr<CHelpDefinitions> m_shared;
    std::shared_ptr<CGuiDef> m_defs;
    CPanel* m_top = nullptr;
    CPanel* m_bottom = nullptr;
    CDrawStateTween m_topTween;
    CDrawStateTween m_bottomTween;
    bool m_savedLock = false;
    bool m_savedCursor = true;
    bool m_savedScenes = true;
    // Set while the scenes are stopped, the input locked and the cursor hidden by this window.
    bool m_holding = false;
    IGameRoot* m_root = nullptr;
};

// The command-list step that opens a help topic: its first update pops the topic from the
// context's value stack, asks the game root for the help window and leaves its list.
class CHelpCommand : public CGuiObject {
public:
    void Process(CSceneContext& ctx) override { ProcessUpdateOnly(*this, ctx); }
    void Update(CSceneContext& ctx) override;
};

// The same step inside a script player's command list (a map effect script's help element):
// pops the topic, asks the game root for the help window and yields for the frame.
class CHelpScriptCommand : public CScriptCommand {
public:
    void Execute(CSceneContext& ctx) override;
};

} // namespace VDR
