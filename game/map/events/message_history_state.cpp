/*
 * Lets the player page through logged messages in the ordinary message windows, in another colour
 * and font while browsing. Index 0 of the log is the newest message: OnInit starts at 1, and
 * Update counts up for older entries and down for newer ones. Reaching 0 puts the windows' look
 * back, shows the newest message again, locks the input and leaves on the next Update.
 */
#include "game/map/events/message_history_state.h"

#include "game/adventure/message_window.h"
#include "game/gui/game_input.h"
#include "game/gui/text_object.h"
#include "game/map/view/effect_layer.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {

constexpr std::uint32_t kHistoryColor = 0x7E720D;
constexpr int kHistoryFace = 0;  // Gothic
constexpr int kMessageFace = 2;  // Mincho
enum : int { kBrowsing = 0, kLeaving = 1, kLeft = 2 };

CMessageWindow* Window(CSlgWorld& world, int side)
{
    return world.effectLayer ? dynamic_cast<CMessageWindow*>(world.effectLayer->MessageSwitch().GetChild(side))
                             : nullptr;
}

} // namespace

void CSlgMessageHistoryState::OnInit(CSceneContext& ctx)
{
    // Set first, so that an early return below makes the next Update leave the state.
    SetState(kLeaving);
    CSlgWorld* world = AsWorld(ctx);
    if (!world)
        return;
    // The colour is read before Style changes it, and is put back when browsing reaches the newest
    // entry.
    if (world->effectLayer)
        if (auto* shown = dynamic_cast<CMessageWindow*>(world->effectLayer->MessageSwitch().GetCurrentChild()))
            if (shown->Text())
                m_savedColor = shown->Text()->Renderer().GetTextColor();
    if (world->messageLog.size() < 2)
        return;
    m_entry = 1;
    Style(*world, kHistoryColor, kHistoryFace);
    Show(*world, world->messageLog[1], ctx);
    SetState(kBrowsing);
    if (ctx.input)
        ctx.input->SetLocked(false);
}

void CSlgMessageHistoryState::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    if (GetState() == kLeaving) {
        // Moves on before returning, so a further Update cannot return a second time.
        SetState(kLeft);
        ReturnState();
        return;
    }
    if (GetState() != kBrowsing || !world || !ctx.input)
        return;
    const int size = static_cast<int>(world->messageLog.size());
    if (m_entry >= size) {
        SetState(kLeaving);
        return;
    }
    // Decide counts once, on release, while Ctrl steps on in each update that finds it not up.
    // With three entries the index starts at 1, one cancel takes it to 2 and another does nothing,
    // as 2 + 1 is not below 3; two decides then reach 0.
    if (ctx.input->GetButton(kButtonDecide) == kButtonReleased || ctx.input->GetButton(kButtonCtrl) != kButtonUp) {
        --m_entry;
        if (m_entry <= 0) {
            m_entry = 0;
            Style(*world, m_savedColor, kMessageFace);
            for (int side : {0, 1})
                if (CMessageWindow* w = Window(*world, side))
                    w->SetVisible(true);
            Show(*world, world->messageLog[0], ctx);
            ctx.input->SetLocked(true);
            SetState(kLeaving);
            return;
        }
        Show(*world, world->messageLog[static_cast<size_t>(m_entry)], ctx);
    } else if (ctx.input->GetButton(kButtonCancel) == kButtonReleased && m_entry + 1 < size) {
        ++m_entry;
        Show(*world, world->messageLog[static_cast<size_t>(m_entry)], ctx);
    }
}

void CSlgMessageHistoryState::Show(CSlgWorld& world, const MessageLogEntry& entry, CSceneContext& ctx)
{
    if (!world.effectLayer)
        return;
    // The windows share one switch, so the entry's side is selected before its window is filled.
    world.effectLayer->MessageSwitch().SetState(entry.side);
    CMessageWindow* window = Window(world, entry.side);
    if (!window)
        return;
    auto text = world.texts.find(entry.textIndex);
    window->SetMessage(entry.character, entry.face, text == world.texts.end() ? std::string() : text->second,
                       entry.hideName == 1, ctx);
    window->SetActive(true);
}

void CSlgMessageHistoryState::Style(CSlgWorld& world, std::uint32_t color, int face)
{
    for (int side : {0, 1})
        if (CMessageWindow* w = Window(world, side))
            if (CTextObject* text = w->Text()) {
                text->Renderer().SetTextColor(color);
                text->SetFont(face);
            }
}

} // namespace VDR
