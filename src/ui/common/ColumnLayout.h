#pragma once

class Preferences;
class FlatListView;

// A list's columns as the user leaves them. The header's context menu (and the Columns entry of the
// rows' context menu, for the keyboard) hides and shows columns,
// fits them to their contents and resets them; the widths, order and hidden columns of each list
// are kept in a preferences group of their own ("Layout", by the list's name) and come back at the
// next start. The remembered search choices are not touched.
namespace ColumnLayout {

// Adds the header's context menu, and keeps the columns' first layout for "Reset columns".
void install(FlatListView* list);
void restore(FlatListView* list, const Preferences& preferences);
void store(const FlatListView* list, const Preferences& preferences);

} // namespace ColumnLayout
