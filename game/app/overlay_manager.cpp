#include "game/app/overlay_manager.h"

#include "game/app/config_store.h"
#include "game/app/game_options.h"
#include "game/app/quit_panel.h"
#include "engine/core/error_log.h"
#include "game/gui/scene_context.h"

#include <memory>

namespace VDR {

COverlayManager::COverlayManager(const CGameOptions* options) : m_options(options) {}

COverlayManager::~COverlayManager()
{
    // The help window and the quit question are the list's own; the other layers are members:
    // they leave the list, they are never deleted through it.
    DeleteChild(kLayerQuit);
    DeleteChild(kLayerHelp);
    ForgetAllChildren();
    m_tipLayer.HideTip();
    m_tips.Clear();
}

void COverlayManager::OnInit(CSceneContext& ctx)
{
    m_symbols.LoadFile(ConfigStore().Get("FOWARD"));
    m_symbols.SetGraphicByName(&m_loading, "BACK_LOAD_G", 0, 0);
    m_symbols.SetGraphicByName(&m_caution, "JITEN_CAUTION_G", 0, 0);
}

void COverlayManager::Update(CSceneContext&)
{
    // The question gives back, on "no", the lock and pointer it found. A help window closing or
    // a fade ending under it (whose scene then gives the player the game) would change them
    // only to have that undone: they wait until the question has gone, so each holder gives
    // back what it took in the reverse order.
    const bool asking = FindChild(kLayerQuit) != nullptr;
    for (int key : {kLayerHelp, kLayerFade})
        if (CGuiObject* layer = FindChild(key))
            layer->SetActive(!asking);
}

void COverlayManager::ShowTip(CTooltipArea* area, CSceneContext& ctx)
{
    if (!m_options || !m_options->helpTips || !area)
        return;
    CTooltip* tip = m_tips.GetTip(area);
    if (!tip)
        return;
    // One tip at a time; the one already shown is only reset.
    if (!m_tipLayer.Contains(tip))
        m_tipLayer.HideTip();
    m_tipLayer.ShowTip(tip, ctx);
    if (FindChild(kLayerTooltip) != &m_tipLayer)
        AddChild(&m_tipLayer, kLayerTooltip);
}

void COverlayManager::HideTip()
{
    DetachChild(kLayerTooltip);
    m_tipLayer.HideTip();
}

void COverlayManager::OpenHelp(int topic, CSceneContext& ctx)
{
    if (FindChild(kLayerHelp))
        return;
    IHelpWindow* window = m_makeHelp ? m_makeHelp() : nullptr;
    if (!window) {
        orvascoEngine::CErrorLog::Instance().Out("overlay: no help window for topic %d", topic);
        return;
    }
    HelpTopicArguments{topic}.Push(ctx);
    window->Open(ctx);
    AddChild(window, kLayerHelp);
}

bool COverlayManager::AskQuit(const std::string& definitionFile, std::function<void()> confirm, CSceneContext& ctx)
{
    if (FindChild(kLayerQuit))
        return true;
    auto panel = std::make_unique<CQuitPanel>(std::move(confirm));
    if (!panel->Open(definitionFile, ctx))
        return false;
    AddChild(panel.release(), kLayerQuit);
    return true;
}

void COverlayManager::ClearTips()
{
    HideTip();
    m_tips.Clear();
}

void COverlayManager::StartFade(bool out, int frames)
{
    if (out)
        m_fade.FadeOut(frames);
    else
        m_fade.FadeIn(frames);
    if (!FindChild(kLayerFade))
        AddChild(&m_fade, kLayerFade);
}

void COverlayManager::FadeOut(int frames) { StartFade(true, frames); }

void COverlayManager::FadeIn(int frames) { StartFade(false, frames); }

void COverlayManager::ToggleLayer(CGuiObject* member, int key, bool show)
{
    if (show && !FindChild(key))
        AddChild(member, key);
    else
        DetachChild(key);
}

} // namespace VDR
