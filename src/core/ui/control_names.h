#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "ui/dialog_template.h"

// The names a screen reader gives the dialog's controls, taken from what a
// sighted user reads beside them in the template: a field is named by the
// label just left of it or, failing that, by the check box just above it;
// a button or check box by its own text. The pickers thus read "Time" and
// "Date", the count fields "Days" to "Seconds", the three text fields after
// the alert they belong to.
namespace control_names {

// A control's text as spoken: mnemonic marks gone ("&&" stays one "&"), and
// a closing ":" or "..." dropped.
std::string Spoken(std::string_view text);

// The position in dialog_template::kControls of the control whose text
// labels the control at `field`; nothing for a control that has none.
std::optional<std::size_t> LabelOf(std::size_t field);

// A control's spoken name; empty when it has none (frames and the labels
// that only name another control still read their own text).
std::string NameOf(std::size_t index);

// Whether a screen reader should hear NameOf(index) rather than what the
// control itself shows: true for the fields, the status lines and the browse
// buttons. The other buttons, the check boxes, frames and plain labels read
// their caption as shown, so that the start button says what it does now.
bool NamedByTable(std::size_t index);

// What a label the dialog rewrites shows beyond its template text: the
// status line's "(00:24:59) 0 Days" after "Time Remaining:", or the whole
// text when it no longer begins with it ("Timer Stopped").
std::string ValueOf(std::size_t index, std::string_view shown);

// What the two browse buttons browse for: their captions alone read the
// same ("Browse"), so their names say it while the captions stay as they are.
inline constexpr struct {
    int id;
    std::string_view name;
} kBrowseNames[] = {
    {IDC_BROWSE_SOUND, "Browse for the sound file"},
    {IDC_BROWSE_RUN, "Browse for the program or document"},
};

}  // namespace control_names
