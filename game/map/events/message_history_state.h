// Map state 68: the history of the map messages shown since the last event run, browsed with
// the cancel button (older) and decide or Ctrl (newer); the newest entry ends it.
#pragma once

#include <cstdint>

#include "game/map/states/state_stack.h"

namespace VDR {

class CSlgWorld;
struct MessageLogEntry;

class CSlgMessageHistoryState : public CSimpleState {
public:
    // Starts at the second newest entry; with fewer than two entries it only returns.
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    int CurrentEntry() const { return m_entry; }

private:
    void Show(CSlgWorld& world, const MessageLogEntry& entry, CSceneContext& ctx);
    // The text colour and font face of both windows.
    void Style(CSlgWorld& world, std::uint32_t color, int face);

    int m_entry = 0;
    std::uint32_t m_savedColor = 0;
};

} // namespace VDR
