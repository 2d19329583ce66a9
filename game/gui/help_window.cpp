/*
 * Shows one help topic as two strips that slide in, wait for a button and slide out again. Open
 * takes the topic from the context, builds the strips, puts the topic's title and text into them,
 * then stops the scenes and locks the input. Update steps through the sliding and shown states,
 * and Restore puts the saved scene and input state back exactly once, at the end or on
 * destruction. The definitions can be shared between windows, with topics queued and built ahead
 * one at a time, so that opening finds its objects ready. The commands at the end open topics from
 * command lists and scripts.
 */
#include "game/gui/help_window.h"

#include <algorithm>
#include <climits>

#include "engine/core/error_log.h"
#include "game/gui/game_input.h"
#include "game/gui/panel.h"
#include "game/gui/scene_context.h"
#include "game/gui/script_commands.h"
#include "game/tables/keyword_count.h"

namespace VDR {

namespace {

// The index is the topic number, so the order must stay: 0 is SLG_START and 28 is
// INTER_ITEM_CHANGE. The definition file names its objects by these keys.
const char* const kTopicKeys[kHelpTopicCount] = {
    "SLG_START",        "SLG_START2",           "SLG_CHARA_SELECT",    "SLG_CHARA_SELECT2",
    "SLG_CHARA_METOR",  "SLG_CHARA_MENU",       "SLG_MOVE_SELECT",     "SLG_ATK",
    "SLG_ATK_SELECT",   "SLG_ATK_CHECK",        "SLG_ATK_STATUS",      "SLG_ATK_COND",
    "SLG_ATK_COLLAB",   "SLG_ATK_FIELD_CENTER", "SLG_ATK_FIELD_LINE",  "SLG_ATK_FIELD_THROW",
    "SLG_SPIRIT",       "SLG_CURE",             "SLG_PIT",             "SLG_TURN_MENU",
    "SLG_ICHIRAN",      "SLG_SAVE",             "INTER_SELECT",        "INTER_FUND",
    "INTER_SKILL",      "INTER_BATTLE",         "INTER_WEAPON",        "INTER_ITEM",
    "INTER_ITEM_CHANGE",
};

// The window's two strips: the title's and the text's.
constexpr const char* kStripPanels[] = {"PANEL_HELP_TOP", "PANEL_HELP_BOTTOM"};

CDrawState StripState(int y)
{
    CDrawState s;
    s.y = y;
    return s;
}

void Log(const char* what, int topic)
{
    orvascoEngine::CErrorLog::Instance().Out("help window: %s (topic %d)", what, topic);
}

} // namespace

const char* HelpTopicKey(int topic)
{
    return topic >= 0 && topic < kHelpTopicCount ? kTopicKeys[topic] : nullptr;
}

std::vector<CScreenRows> MeasureHelpStrips(CGuiDef& defs)
{
    std::vector<CScreenRows> rows;
    for (auto [name, y] : {std::pair{kStripPanels[0], kHelpTitleStripY}, std::pair{kStripPanels[1], kHelpTextStripY}}) {
        std::unique_ptr<CGuiObject> made(defs.CreateObject(name));
        auto* panel = dynamic_cast<CPanel*>(made.get());
        if (!panel)
            continue;
        // An inverted band marks "no rows yet": a strip without a sized child keeps top above
        // bottom and is dropped below.
        CScreenRows band{INT_MAX, INT_MIN};
        for (CGuiObject* child : panel->ChildList().Children()) {
            int w = 0, h = 0;
            child->GetSize(w, h);
            if (w <= 0 || h <= 0)
                continue;
            CDrawState at;
            child->GetDrawState(at, false);
            // Child positions are relative to the strip, so its resting y is added. For a strip at
            // 500, a child at 20 with height 60 covers 520 up to, but not including, 580.
            band.top = std::min(band.top, y + at.y);
            band.bottom = std::max(band.bottom, y + at.y + h);
        }
        if (band.top < band.bottom)
            rows.push_back(band);
    }
    return rows;
}

CHelpDefinitions::~CHelpDefinitions()
{
    // Prepared objects were made from the definitions and go before this share of them is dropped.
    m_prepared.clear();
    m_defs.reset();
}

std::shared_ptr<CGuiDef> CHelpDefinitions::For(const std::string& file)
{
    // Only one file is held at a time. Asking for another throws away the prepared topics, so a
    // topic found in m_prepared belongs to m_file.
    if (!m_defs || file != m_file) {
        m_prepared.clear();
        // A window still showing the old definitions keeps them alive through its own share.
        m_defs = std::make_shared<CGuiDef>();
        m_defs->LoadFile(file);
        m_file = file;
        m_stripPictures = false;
        ++m_reads;
    }
    return m_defs;
}

CHelpDefinitions::TopicParts CHelpDefinitions::BuildFrom(CGuiDef& defs, int topic)
{
    TopicParts parts;
    // The topic must have been checked with HelpTopicKey before: a std::string cannot be made from
    // null. Topic 0 looks for SLG_START_TITLE and SLG_START_TEXT.
    const std::string name(HelpTopicKey(topic));
    parts.title.reset(defs.CreateObject(name + "_TITLE"));
    parts.text.reset(defs.CreateObject(name + "_TEXT"));
    return parts;
}

CHelpDefinitions::TopicParts CHelpDefinitions::Build(int topic)
{
    // Needs an earlier call of For, which creates m_defs.
    ++m_topicBuilds;
    return BuildFrom(*m_defs, topic);
}

void CHelpDefinitions::Prepare(const std::string& file, int topic)
{
    // Only queues the request; PrepareNext does the building. Unknown topics, topics already built
    // from this file and requests already waiting are ignored.
    if (!HelpTopicKey(topic) || (IsPrepared(topic) && file == m_file))
        return;
    for (const auto& asked : m_pending)
        if (asked.first == file && asked.second == topic)
            return;
    m_pending.emplace_back(file, topic);
}

bool CHelpDefinitions::PrepareNext()
{
    if (m_pending.empty())
        return false;
    // The entry is copied, not referenced, because the erase destroys it. One request is handled
    // per call, which spreads the work over several calls.
    const auto [file, topic] = m_pending.front();
    m_pending.erase(m_pending.begin());
    For(file);
    if (!IsPrepared(topic))
        m_prepared.emplace(topic, Build(topic));
    // The strips' pictures are loaded once per definitions, along with the first request handled;
    // For clears the flag when it reads a file.
    if (!m_stripPictures) {
        m_stripPictures = true;
        for (const char* strip : kStripPanels)
            m_defs->LoadPictures(strip);
    }
    return true;
}

CHelpDefinitions::TopicParts CHelpDefinitions::Take(const std::string& file, int topic)
{
    // The topic is about to be shown, so its waiting requests are dropped, whichever file they
    // name.
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [&](const auto& asked) { return asked.second == topic; }),
                    m_pending.end());
    For(file);
    auto it = m_prepared.find(topic);
    if (it == m_prepared.end())
        return Build(topic);
    // The parts move to the caller and leave the map, so taking the same topic again builds new
    // objects.
    TopicParts parts = std::move(it->second);
    m_prepared.erase(it);
    return parts;
}

CHelpWindow::CHelpWindow(std::string definitionFile, std::shared_ptr<CHelpDefinitions> shared)
    : m_file(std::move(definitionFile)), m_shared(std::move(shared))
{
    // A window that is processed without having been opened then asks to leave the layer instead
    // of waiting forever.
    SetState(kHelpFinished);
}

CHelpWindow::~CHelpWindow()
{
    // Reached when the window is destroyed while still showing. No context exists here, so the
    // input comes from the root remembered by Open.
    if (m_holding)
        Restore(m_root ? m_root->InputObject() : nullptr);
    // The panels draw the definitions' pictures: they go first.
    delete m_top;
    delete m_bottom;
    m_defs.reset();
}

void HelpTopicArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void HelpTopicArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }
HelpTopicArguments HelpTopicArguments::Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }

void CHelpWindow::Open(CSceneContext& ctx)
{
    // Taken before any check, so the value leaves the context even when the topic turns out to be
    // invalid.
    const int topic = HelpTopicArguments::Pop(ctx).topic;
    SetState(kHelpFinished);
    const char* key = HelpTopicKey(topic);
    if (!key) {
        Log("no such topic", topic);
        return;
    }
    if (m_shared) {
        m_defs = m_shared->For(m_file);
    } else {
        m_defs = std::make_shared<CGuiDef>();
        m_defs->LoadFile(m_file);
    }
    m_top = dynamic_cast<CPanel*>(m_defs->CreateObject(kStripPanels[0]));
    m_bottom = dynamic_cast<CPanel*>(m_defs->CreateObject(kStripPanels[1]));
    // Both strips are needed. Scenes and input are still untouched here, so nothing has to be
    // restored, and the finished state makes the next update leave the layer.
    if (!m_top || !m_bottom) {
        Log("the help panels cannot be made", topic);
        delete m_top;
        delete m_bottom;
        m_top = m_bottom = nullptr;
        return;
    }
    m_top->SetParentPointer(this);
    m_bottom->SetParentPointer(this);
    // The same two ends serve both directions: sliding out runs these tweens backward from end to
    // start.
    m_topTween.start = StripState(-101);
    m_topTween.end = StripState(kHelpTitleStripY);
    m_bottomTween.start = StripState(634);
    m_bottomTween.end = StripState(kHelpTextStripY);

    // A topic whose title or text the file lacks keeps the panel's placeholder.
    CHelpDefinitions::TopicParts parts =
        m_shared ? m_shared->Take(m_file, topic) : CHelpDefinitions::BuildFrom(*m_defs, topic);
    if (CGuiObject* title = parts.title.release()) {
        (void)m_top->ReplaceChild(title, "TITLE", true);
        // 256 is full scale, so 128 draws the title at half its height.
        title->SetHeight(128);
    } else {
        Log("no title", topic);
    }
    if (CGuiObject* text = parts.text.release())
        (void)m_bottom->ReplaceChild(text, "TEXT", true);
    else
        Log("no text", topic);

    m_root = ctx.gameRoot.get();
    if (ctx.input) {
        // The old values are read before anything is changed; read after the locking below, they
        // would make Restore leave the input locked and the cursor hidden.
        m_savedLock = ctx.input->IsLocked();
        m_savedCursor = ctx.input->IsCursorVisible();
    }
    if (m_root) {
        m_savedScenes = m_root->AreScenesActive();
        m_root->SetScenesActive(false);
    }
    if (ctx.input) {
        ctx.input->SetLocked(true);
        ctx.input->SetCursorVisible(false);
    }
    // From here on Restore has something to undo; before this it returns at once.
    m_holding = true;

    for (CDrawStateTween* tween : {&m_topTween, &m_bottomTween}) {
        tween->length = kInFrames;
        tween->edging = 80;
        tween->Rewind(false);
    }
    // Puts the strips at their starting positions now, so they are not drawn at rest before the
    // first step.
    FollowTweens();
    SetState(kHelpSlidingIn);
}

void CHelpWindow::Process(CSceneContext& ctx)
{
    if (ctx.isUpdatePass) {
        if (!IsActive())
            return;
        // The tweens move first, so the strips are processed at this frame's positions. While
        // inactive, the strips do not run either.
        Update(ctx);
    } else if (!IsVisible()) {
        return;
    }
    if (m_top)
        m_top->Process(ctx);
    if (m_bottom)
        m_bottom->Process(ctx);
}

void CHelpWindow::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case kHelpSlidingIn: {
        m_topTween.StepForward();
        m_bottomTween.StepForward();
        FollowTweens();
        // Input stays locked until both strips have arrived, so the help cannot be closed while it
        // slides in.
        if (m_topTween.IsAtEnd() && m_bottomTween.IsAtEnd()) {
            SetState(kHelpShown);
            if (ctx.input)
                ctx.input->SetLocked(false);
        }
        break;
    }
    case kHelpShown: {
        if (!ctx.input)
            break;
        // Waits only while neither button reads kButtonReleased; either one alone closes the help.
        if (ctx.input->GetButton(kButtonDecide) != kButtonReleased &&
            ctx.input->GetButton(kButtonCancel) != kButtonReleased)
            break;
        // Locked again for the way out; the lock state from before the help returns in Restore.
        ctx.input->SetLocked(true);
        for (CDrawStateTween* tween : {&m_topTween, &m_bottomTween}) {
            tween->length = kOutFrames;
            tween->edging = -80;
            // Starts from the resting position, since the following steps go backward.
            tween->Rewind(true);
        }
        FollowTweens();
        SetState(kHelpSlidingOut);
        break;
    }
    case kHelpSlidingOut: {
        m_topTween.StepBackward();
        m_bottomTween.StepBackward();
        FollowTweens();
        if (m_topTween.IsAtStart() && m_bottomTween.IsAtStart()) {
            SetState(kHelpFinished);
            Restore(ctx.input);
            if (ctx.currentContainer)
                ctx.currentContainer->RequestErase();
        }
        break;
    }
    default:
        // Finished, or never opened: leave the layer.
        if (ctx.currentContainer)
            ctx.currentContainer->RequestErase();
        break;
    }
}

void CHelpWindow::Restore(IGameInput* input)
{
    if (!m_holding)
        return;
    // Cleared first, so the destructor does not restore a second time over a state that was
    // changed after the help closed.
    m_holding = false;
    if (m_root)
        m_root->SetScenesActive(m_savedScenes);
    if (input) {
        input->SetLocked(m_savedLock);
        input->SetCursorVisible(m_savedCursor);
    }
}

void CHelpWindow::FollowTweens()
{
    if (m_top)
        m_top->SetDrawState(m_topTween.output);
    if (m_bottom)
        m_bottom->SetDrawState(m_bottomTween.output);
}

void CHelpCommand::Update(CSceneContext& ctx)
{
    // A one-shot command: it takes its topic, asks for the help and leaves its container in the
    // same update, even when there is no game root.
    const int topic = HelpTopicArguments::Pop(ctx).topic;
    if (ctx.gameRoot)
        ctx.gameRoot->OpenHelp(topic, ctx);
    if (ctx.currentContainer)
        ctx.currentContainer->RequestErase();
}

namespace {

// The effect script's topics count as the script step opens them.
VDR_KEYWORD_FAMILY(g_effectHelpWords, KeywordGroup::BattleEvents, "effect help", EffectHelpKeywords);

} // namespace

void CHelpScriptCommand::Execute(CSceneContext& ctx)
{
    const int topic = HelpTopicArguments::Pop(ctx).topic;
    // The list serves counting only: a topic outside it is opened all the same.
    for (size_t i = 0; i < EffectHelpTopics.size(); ++i)
        if (EffectHelpTopics[i] == topic)
            VDR_KEYWORD_HIT(g_effectHelpWords, i);
    if (ctx.gameRoot)
        ctx.gameRoot->OpenHelp(topic, ctx);
    if (CScriptPlayer* player = RunningPlayer(ctx))
        player->Yield();
}

} // namespace VDR
