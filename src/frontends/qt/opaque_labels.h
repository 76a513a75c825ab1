#pragma once

class QLabel;

// Gives a label what its window draws behind it as an opaque background. The
// label then repaints on its own when its text changes: without it each new
// text repaints the group box behind the label too, which costs more than
// the label itself. The window looks exactly the same either way. Done again
// after a change of style or colours.
void FillWithWhatIsBehind(QLabel& label);

// Lays out the label's text without OpenType shaping when its script does
// not need it (Latin digits and words do not; other scripts are shaped as
// before). A label rewritten every second then costs a fifth less work per
// repaint; only kerning and ligatures, which its digits barely have, go.
void DrawWithoutShaping(QLabel& label);
