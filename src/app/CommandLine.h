#pragma once

// The program's arguments. --help, --version and --debug-info print and end the process before
// any window system is asked for, so they work without a display; anything else unknown is a
// wrong call, reported with the usage and exit status 2.
namespace CommandLine {

struct Outcome {
    bool startWindows = true;
    int exitCode = 0;
};

// Before QApplication: checks the arguments and handles the printing options.
Outcome beforeWindows(int& argc, char** argv);

} // namespace CommandLine
