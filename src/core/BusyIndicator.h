#pragma once

#include <functional>

// Tells the user that the program waits (on the database): the layers below the windows mark
// the wait with a Scope, and the application installs what shows it (a busy cursor). Scopes nest;
// the hook hears only the outermost begin and end of each thread.
namespace BusyIndicator {

using Hook = std::function<void(bool busy)>;

// Replaces the hook; an empty one shows nothing.
void install(Hook hook);

class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

} // namespace BusyIndicator
