#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "resource.h"
#include "resource_texts.h"

// The main dialog's template: caption, font, size and its 32 controls. The
// frontends build their window from it; the Windows resource script reads
// the same table (dialog_controls.def) and the same texts.
namespace dialog_template {

enum class ControlKind { TimePicker, DatePicker, Edit, CheckBox, PushButton, GroupBox, Label };

struct Control {
    int id;
    ControlKind kind;
    std::string_view text;
    int x, y, width, height;
    std::uint32_t style;
};

inline constexpr std::string_view kCaption = VELKIN_DIALOG_CAPTION;
inline constexpr std::string_view kFontFace = VELKIN_DIALOG_FONT_FACE;
inline constexpr int kFontPointSize = VELKIN_DIALOG_FONT_SIZE;
inline constexpr int kWidth = VELKIN_DIALOG_WIDTH;
inline constexpr int kHeight = VELKIN_DIALOG_HEIGHT;
inline constexpr std::uint32_t kStyle = VELKIN_DIALOG_STYLE;
inline constexpr std::uint32_t kExStyle = VELKIN_DIALOG_EXSTYLE;

inline constexpr std::string_view kCredit = VELKIN_CREDIT;

// clang-format off
#define VELKIN_CONTROL(text, id, kind, style, x, y, width, height) \
    Control{id, ControlKind::kind, text, x, y, width, height, style},
inline constexpr auto kControls = std::to_array<Control>({
#include "dialog_controls.def"
});
#undef VELKIN_CONTROL
// clang-format on
static_assert(kControls.size() == 32);

// Disabled controls carry WS_DISABLED in their style.
inline constexpr bool IsDisabled(const Control& c) { return (c.style & 0x08000000u) != 0; }

}  // namespace dialog_template
