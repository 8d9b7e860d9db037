#pragma once

class QWidget;

// Where a window opens: a size and position remembered on one screen may not fit another (a laptop
// taken from its large monitor), and a window whose title bar lies off the screen cannot be moved
// back with the mouse.
namespace WindowPlacement {

// Moves and, where needed, shrinks the window so that all of it, title bar and frame included,
// lies on the available area of the screen that holds most of it (or the primary screen).
void fitToScreen(QWidget* window);

} // namespace WindowPlacement
