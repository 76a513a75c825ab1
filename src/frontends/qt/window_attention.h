#pragma once

class QWidget;

// For a window the program brings up by itself, such as the finish's
// message box, which the user must notice while working in another
// program: shown even when its owner is minimised, brought to the front
// with the keyboard focus where the desktop allows that, and marked as
// demanding attention where it does not. Call before the window is shown.
void ShowToBeNoticed(QWidget& window);

// Minimises the window and remembers it until the window is active or
// hidden again: a Wayland client is never told that its window is
// minimised, and Qt forgets it there at once.
void ShowMinimised(QWidget& window);
