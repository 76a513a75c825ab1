#pragma once

class QLabel;

// Gives a label what its window draws behind it as an opaque background. The
// label then repaints on its own when its text changes: without it each new
// text repaints the group box behind the label too, which costs more than
// the label itself. The window looks exactly the same either way. Done again
// after a change of style or colours.
void FillWithWhatIsBehind(QLabel& label);
