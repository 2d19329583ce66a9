/*
 * Queues the glyphs and pictures of coming messages and prepares them in small runs of frame work.
 * Ask turns a text index into a render key by way of the message's side and that side's window,
 * then posts Work, which empties the glyph queue before it touches the picture queue. Both queues
 * belong to this object and the posted step captures its address, so the object must outlive the
 * step.
 */
#include "game/map/events/map_message_text_ahead.h"

#include <algorithm>

#include "engine/draw/planes/text_label_plane.h"
#include "game/adventure/message_window.h"
#include "game/gui/text_object.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/view/effect_layer.h"
#include "game/map/world/world.h"

namespace VDR {

using Ran = orvascoEngine::CFrameWorkQueue::Ran;

void CMapMessageTextAhead::Clear()
{
    m_glyphs.Clear();
    m_pictures.clear();
}

void CMapMessageTextAhead::AskFirst(CSlgWorld& world)
{
    Clear();
    for (int i = 0; i < kAskedAhead; ++i)
        Ask(world, i);
}

void CMapMessageTextAhead::AskAfter(CSlgWorld& world, int textIndex)
{
    // Counts from 1 because the message at textIndex is already on show: after text 5, texts 6 and
    // 7 are asked for.
    for (int i = 1; i <= kAskedAhead; ++i)
        Ask(world, textIndex + i);
}

void CMapMessageTextAhead::Ask(CSlgWorld& world, int textIndex)
{
    auto* data = dynamic_cast<CSlgBattleData*>(world.BattleData());
    const auto text = world.texts.find(textIndex);
    if (!data || !world.effectLayer || !world.frameWork || text == world.texts.end() || text->second.empty())
        return;
    const auto side = data->messageSides.find(textIndex);
    if (side == data->messageSides.end())
        return;
    auto* window = dynamic_cast<CMessageWindow*>(world.effectLayer->MessageSwitch().GetChild(side->second));
    CTextObject* label = window ? window->Text() : nullptr;
    if (!label)
        return;
    // As the window will render it (CMessageWindow::SetMessage).
    orvascoEngine::CTextRenderer renderer = label->Renderer();
    // The renderer is a copy, so giving it the coming text leaves the label's current message
    // alone.
    renderer.SetText(text->second);
    const orvascoEngine::CTextPictureKey key = label->Plane().RenderKeyOf(renderer, 3);
    if (std::find(m_pictures.begin(), m_pictures.end(), key) != m_pictures.end() ||
        orvascoEngine::CTextPictureCache::Instance().Holds(key))
        return;
    if (m_pictures.size() >= kMaxWaiting)
        m_pictures.pop_front();
    m_glyphs.Ask(renderer, 4);
    m_pictures.push_back(key);
    // A step already in line takes the new texts too: the queue refuses its name twice.
    world.frameWork->Post([this] { return Work(); }, kTextStep);
}

Ran CMapMessageTextAhead::Work()
{
    // A step posted before Clear can still run and find both queues empty.
    if (Idle())
        return Ran::kNothing;
    if (!m_glyphs.Idle())
        m_glyphs.Work(kGlyphsPerRun);
    else {
        orvascoEngine::CTextLabelPlane::RenderAhead(m_pictures.front());
        m_pictures.pop_front();
    }
    return Idle() ? Ran::kDone : Ran::kMore;
}

} // namespace VDR
