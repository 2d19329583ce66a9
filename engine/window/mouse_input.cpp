#include "engine/window/mouse_input.h"

#include "engine/runtime/app_manager.h"
#include "engine/window/window.h"

namespace orvascoEngine {

CMouseButtonHook::CMouseButtonHook() : CMouseButtonHook(platform::WindowSystem()) {}

CMouseButtonHook::CMouseButtonHook(platform::IWindowSystem& system) : m_system(system)
{
    CAppManager::AddMessageHook(this);
}

CMouseButtonHook::~CMouseButtonHook() { CAppManager::RemoveMessageHook(this); }

int CMouseButtonHook::OnMessage(platform::WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                std::intptr_t lParam)
{
    switch (message) {
    case platform::kMessageMouseLeave:
        m_away = true;
        break;
    case platform::kMessageMouseMove:
        m_away = false;
        Keep((wParam & platform::kMouseLeft) != 0, (wParam & platform::kMouseRight) != 0);
        break;
    case platform::kMessageLButtonDown:
        m_away = false;
        Keep(true, m_right);
        break;
    case platform::kMessageLButtonUp:
        m_away = false;
        Keep(false, m_right);
        break;
    case platform::kMessageRButtonDown:
        m_away = false;
        Keep(m_left, true);
        break;
    case platform::kMessageRButtonUp:
        m_away = false;
        Keep(m_left, false);
        break;
    default:
        break;
    }
    return 0;
}

void CMouseButtonHook::Keep(bool left, bool right)
{
    if (left == m_left && right == m_right)
        return;
    m_left = left;
    m_right = right;
    // The pointer as the window's message left it: where this change happened.
    Change change{left, right, 0, 0};
    ReadPointer(&change.x, &change.y);
    if (m_kept.size() >= kKeptLimit)
        m_kept.pop_front();
    m_kept.push_back(change);
}

bool CMouseButtonHook::IsOutside(int x, int y) const
{
    if (CWindow::GetFullScreenFlag() || m_keepOutside)
        return false;
    // The client rectangle of the calling thread's application window; without one, the
    // pointer is in no client area.
    int width = 0, height = 0;
    if (auto* window = dynamic_cast<CWindow*>(CAppManager::GetInstance()->GetCurrentWindow())) {
        width = window->GetOptions().width;
        height = window->GetOptions().height;
    }
    return x < 0 || x >= width || y < 0 || y >= height;
}

void CMouseButtonHook::ReadPointer(int* x, int* y) const
{
    m_system.GetPointerPos(x, y);
    // The window's last mouse message left the pointer where it crossed the border, but it is
    // no longer there: it is read far outside, over no panel and no cell.
    if (m_away)
        *x = *y = kAwayPos;
}

int CMouseButtonHook::GetPos(int* x, int* y)
{
    ReadPointer(x, y);
    if (IsOutside(*x, *y)) {
        m_left = false;
        m_right = false;
    }
    return 0;
}

int CMouseButtonHook::GetState(int* x, int* y, int* buttons)
{
    if (m_kept.empty()) {
        GetPos(x, y);
        *buttons = (m_right ? 1 : 0) + (m_left ? 2 : 0);
        return 0;
    }
    Change change = m_kept.front();
    m_kept.pop_front();
    *x = change.x;
    *y = change.y;
    *buttons = IsOutside(change.x, change.y) ? 0 : (change.right ? 1 : 0) + (change.left ? 2 : 0);
    return 0;
}

bool CMouseButtonHook::GetPushed(bool* left, bool* right)
{
    *left = m_left && !m_previousLeft;
    *right = m_right && !m_previousRight;
    m_previousLeft = m_left;
    m_previousRight = m_right;
    return *left;
}

void CMouseButtonHook::ResetEdges()
{
    m_previousLeft = false;
    m_previousRight = false;
}

void CMouseButtonHook::SetPos(int x, int y)
{
    // Full screen and window alike: the platform's pointer is in the client's logical space.
    // Placed by the program, the pointer is in the window again.
    m_away = false;
    m_system.SetPointerPos(x, y);
}

void CMouseInput::GetPos(int* x, int* y) const
{
    *x = m_x;
    *y = m_y;
}

void CMouseInput::GetState(int* x, int* y, int* buttons) const
{
    *x = m_x;
    *y = m_y;
    *buttons = m_buttons;
}

bool CMouseInput::GetPushed(bool* left, bool* right) const
{
    *left = m_left && !m_previousLeft;
    *right = m_right && !m_previousRight;
    return *left;
}

bool CMouseInput::GetReleased(bool* left, bool* right) const
{
    *left = !m_left && m_previousLeft;
    *right = !m_right && m_previousRight;
    return *left;
}

void CMouseInput::Reset()
{
    m_left = m_right = false;
    m_previousLeft = m_previousRight = false;
}

void CMouseInput::SetPos(int x, int y)
{
    m_x = x;
    m_y = y;
    m_source.SetPos(x, y);
}

int CMouseInput::Update()
{
    if (m_guard > 0)
        --m_guard;
    m_previousRight = m_right;
    m_previousLeft = m_left;
    if (m_source.GetState(&m_x, &m_y, &m_buttons) != 0) {
        m_left = m_right = false;
        return 1;
    }
    m_right = (m_buttons & 1) != 0;
    m_left = (m_buttons & 2) != 0;
    return 0;
}

} // namespace orvascoEngine
