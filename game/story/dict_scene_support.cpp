/*
 * These helpers let a dictionary scene run on when its definitions lack a name. Find yields null
 * for a missing child, Need also logs it, and NeedText checks the type as well; the text setters
 * and Show accept that null. The fade slot forwards fades to the screen fade it bound and gives
 * its handler back at the end.
 */
#include "game/story/dict_scene_support.h"

#include "engine/core/error_log.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_container.h"
#include "game/gui/panel.h"
#include "game/gui/scene_requests.h"
#include "game/gui/text_object.h"

namespace VDR {

CDictFadeSlot::~CDictFadeSlot()
{
    // m_target identifies the handler bound here, so one that a later scene has bound since stays
    // in place.
    ReleaseFadeCallback(m_fade, m_target);
}

void CDictFadeSlot::FadeOut(int frames)
{
    if (m_fade)
        m_fade->FadeOut(frames);
}

void CDictFadeSlot::FadeIn(int frames)
{
    if (m_fade)
        m_fade->FadeIn(frames);
}

namespace dict {

CGuiObject* Find(CGuiObject* obj, const std::string& name)
{
    // dynamic_cast turns a null obj into null, so lookups can be chained without a test between
    // them.
    auto* panel = dynamic_cast<IPanel*>(obj);
    return panel ? panel->FindChild(name) : nullptr;
}

CGuiObject* Need(CGuiObject* obj, const std::string& name, const char* where)
{
    CGuiObject* child = Find(obj, name);
    if (!child)
        orvascoEngine::CErrorLog::Instance().Out("%s: the definitions lack \"%s\"", where, name.c_str());
    return child;
}

CTextObject* NeedText(CGuiObject* obj, const std::string& name, const char* where)
{
    CGuiObject* child = Need(obj, name, where);
    auto* text = dynamic_cast<CTextObject*>(child);
    // Need has already logged a missing child, so only one of the wrong type is logged here.
    if (child && !text)
        orvascoEngine::CErrorLog::Instance().Out("%s: \"%s\" is no text", where, name.c_str());
    return text;
}

void SetPlain(CTextObject* text, const std::string& value)
{
    if (!text)
        return;
    text->SetLabelText(value);
    text->RenderOpaque();
}

void Set4x4(CTextObject* text, const std::string& value)
{
    if (!text)
        return;
    text->SetLabelText(value);
    text->RenderAntialias4x();
}

void Show(CGuiObject* obj, bool shown)
{
    if (!obj)
        return;
    obj->SetActive(shown);
    obj->SetVisible(shown);
}

void SetPointer(CSceneContext& ctx, bool shown)
{
    if (ctx.input) {
        ctx.input->SetCursorVisible(shown);
        ctx.input->SetLocked(!shown);
    }
}

void JumpTo(IGuiContainer* scene, int type)
{
    // scene must not be null; without a request interface the jump is dropped.
    if (ISceneRequests* requests = scene->GetSceneRequests())
        requests->JumpScene(type);
}

void HideTip(CSceneContext& ctx)
{
    if (ctx.gameRoot)
        ctx.gameRoot->HideTip();
}

} // namespace dict

} // namespace VDR
