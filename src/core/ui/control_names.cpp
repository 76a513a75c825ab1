/*
 * Works out what a screen reader says for each control from the positions and texts in kControls.
 * NameOf tries the browse names, then a label found by LabelOf, then the control's own text, and
 * Spoken cleans whichever template text is used. Every index is a position in kControls, and one
 * out of range throws through at().
 */
#include "ui/control_names.h"

namespace control_names {

namespace {

using dialog_template::Control;
using dialog_template::ControlKind;
using dialog_template::kControls;

// Dialog units between a label and what it labels, at most.
constexpr int kBesideGap = 4;
constexpr int kAboveGap = 4;
constexpr int kAlignSlack = 2;

bool TakesALabel(ControlKind kind) {
    return kind == ControlKind::TimePicker || kind == ControlKind::DatePicker ||
           kind == ControlKind::Edit;
}

bool RowsOverlap(const Control& a, const Control& b) {
    // Touching edges do not count as overlap: a label at y 10 with height 8 ends at 18 and misses
    // a field that starts at 18.
    return a.y < b.y + b.height && b.y < a.y + a.height;
}

bool LeftOf(const Control& label, const Control& field) {
    // A label at x 7 with width 20 ends at 27, so a field at 30 has a gap of 3 and fits. A
    // negative gap means the field starts before the label ends.
    const int gap = field.x - (label.x + label.width);
    return label.kind == ControlKind::Label && label.id == IDC_STATIC && gap >= 0 &&
           gap <= kBesideGap && RowsOverlap(label, field);
}

bool Above(const Control& box, const Control& field) {
    const int gap = field.y - (box.y + box.height);
    const int shift = field.x - box.x;
    return box.kind == ControlKind::CheckBox && gap >= 0 && gap <= kAboveGap &&
           shift >= -kAlignSlack && shift <= kAlignSlack;
}

std::optional<std::size_t> Find(const Control& field,
                                bool (*fits)(const Control&, const Control&)) {
    // The first fit in table order wins, so the order of kControls decides when two controls
    // qualify.
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (fits(kControls[i], field)) return i;
    }
    return std::nullopt;
}

}  // namespace

std::string Spoken(std::string_view text) {
    std::string spoken;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Skips the mark and copies the character after it, so "&&" gives one "&"; a lone "&" at
        // the very end is kept.
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        spoken += text[i];
    }
    // Each ending is dropped at most once and in this order: "Name:..." loses both, "Name...:"
    // only its colon.
    for (const std::string_view end : {std::string_view("..."), std::string_view(":")}) {
        if (spoken.size() >= end.size() && spoken.ends_with(end))
            spoken.resize(spoken.size() - end.size());
    }
    while (!spoken.empty() && spoken.back() == ' ') spoken.pop_back();
    return spoken;
}

std::optional<std::size_t> LabelOf(std::size_t field) {
    const Control& c = kControls.at(field);
    if (!TakesALabel(c.kind)) return std::nullopt;
    if (const auto beside = Find(c, LeftOf)) return beside;
    return Find(c, Above);
}

std::string NameOf(std::size_t index) {
    const Control& c = kControls.at(index);
    for (const auto& browse : kBrowseNames) {
        if (browse.id == c.id) return std::string(browse.name);
    }
    if (const auto label = LabelOf(index)) return Spoken(kControls[*label].text);
    return Spoken(c.text);
}

bool NamedByTable(std::size_t index) {
    const Control& c = kControls.at(index);
    switch (c.kind) {
        case ControlKind::TimePicker:
        case ControlKind::DatePicker:
        case ControlKind::Edit:
            return true;
        case ControlKind::Label:
            return c.id != IDC_STATIC;
        case ControlKind::PushButton:
            for (const auto& browse : kBrowseNames) {
                if (browse.id == c.id) return true;
            }
            return false;
        case ControlKind::CheckBox:
        case ControlKind::GroupBox:
            return false;
    }
    return false;
}

std::string ValueOf(std::size_t index, std::string_view shown) {
    const std::string_view caption = kControls.at(index).text;
    // Compares with the raw template text, not its Spoken form, so a closing colon is removed as
    // part of the caption.
    if (!caption.empty() && shown.starts_with(caption)) shown.remove_prefix(caption.size());
    while (!shown.empty() && shown.front() == ' ') shown.remove_prefix(1);
    return std::string(shown);
}

}  // namespace control_names
