#pragma once

// Shows that the program waits on the database: the wait cursor over the application, and for a
// wait longer than a moment on the window thread a dialog with Cancel, while the window keeps
// painting. Only the window thread changes the cursor or shows the dialog.
namespace BusyCursor {
void install();
}
