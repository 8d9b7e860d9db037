#pragma once

// Shows the wait cursor over the application while the program waits on the database (the
// busy indication of the layers below the windows). Only the window thread changes the cursor.
namespace BusyCursor {
void install();
}
