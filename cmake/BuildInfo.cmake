# Writes BuildInfo.h with the commit and its date, at every build but touching the file only when
# they changed, so that a new commit does not rebuild more than the one file that shows them.
# Run with -DSOURCE_DIR=... -DOUTPUT=...
set(commit "unknown")
set(date "unknown")
find_package(Git QUIET)
if(GIT_FOUND)
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
        OUTPUT_VARIABLE out RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT failed AND out)
        set(commit "${out}")
        execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" log -1 --format=%cs
            OUTPUT_VARIABLE out OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        set(date "${out}")
    endif()
endif()
set(text "#pragma once\n#define TESSALY_BUILD_COMMIT \"${commit}\"\n#define TESSALY_BUILD_DATE \"${date}\"\n")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
    file(WRITE "${OUTPUT}" "${text}")
endif()
