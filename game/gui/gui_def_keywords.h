// The keyword tables of the screen definitions: a word's value is its position from 0.
#pragma once

#include <array>

namespace VDR {

inline constexpr std::array<const char*, 4> GuiFontKeywords = {"GOTHIC", "P_GOTHIC", "MINCHO", "P_MINCHO"};
inline constexpr std::array<const char*, 2> GuiTowardKeywords = {"LEFT", "RIGHT"};
inline constexpr std::array<const char*, 3> GuiAlignKeywords = {"LEFT", "CENTER", "RIGHT"};
inline constexpr std::array<const char*, 3> GuiTextTypeKeywords = {"NORMAL", "POPUP", "SIZE"};
inline constexpr std::array<const char*, 2> GuiButtonTypeKeywords = {"NORMAL", "KEEP"};
inline constexpr std::array<const char*, 2> GuiPanelTypeKeywords = {"NORMAL", "CTRL"};
inline constexpr std::array<const char*, 4> GuiObjectTypeKeywords = {"TASK", "BUTTON", "KEEP", "GRAPHIC"};

} // namespace VDR
