#pragma once

// The C library's numeric locale belongs to the whole process, and ODBC drivers read and write
// numbers through it: psqlODBC writes a NUMERIC's decimal point in it, and a German one turns
// "7.50" into "7,50". What the user sees is formatted by QLocale, which reads the environment
// itself, so the C library's numbers stay in the "C" form whatever the environment says.
namespace NumericLocale {

// Sets LC_NUMERIC to "C" unless it is already; true when it had to change it. Call it after
// QCoreApplication is made (which sets every category from the environment) and before a driver
// runs; it changes nothing once the process is in the "C" form, so later calls cost one query.
bool pin();

// Whether the process's numeric locale is the "C" form now.
bool isPinned();

} // namespace NumericLocale
