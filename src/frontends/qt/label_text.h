#pragma once

class QLabel;
class QString;

// Sets a label's text and repaints only the characters that changed. The
// status line is rewritten every second and most seconds only its last digit
// changes, yet QLabel repaints the whole line for every new text: drawing its
// thirty-odd glyphs again was two fifths of the program's work while counting.
// A label whose characters may move (centred or right-aligned text, other
// scripts, rich text, more than one line) repaints whole as before.
void SetLabelText(QLabel& label, const QString& text);
