/*
 * Gives a list's header a column menu, and saves and restores the header's state for each list in
 * preferences. install() keeps the header's state as first built in a dynamic property. Reset
 * Columns and a restore that fails both fall back to it, so install() has to run before restore().
 * The header's context menu and the Columns submenu in the list's actions are both rebuilt by
 * fillMenu() each time they open. The state is stored as base64 text under the list's object name.
 */
#include "ColumnLayout.h"

#include "FlatListView.h"
#include "config/Preferences.h"
#include "core/AppInfo.h"

#include <QHeaderView>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

// The dynamic property on the header that holds the layout as first built.
const char DefaultLayout[] = "tessalyDefaultLayout";

QString layoutKey()
{
    return AppInfo::MainKey + u"/Layout"_s;
}

} // namespace

namespace ColumnLayout {

namespace {

    // The columns' entries: each column shown or hidden, Fit to Contents, Reset Columns.
    void fillMenu(QMenu* menu, QHeaderView* header)
    {
        menu->clear();
        const QAbstractItemModel* model = header->model();
        for (int section = 0; section < header->count(); ++section) {
            // Each entry's check mark reflects whether its column is shown when the menu is
            // filled.
            QAction* shown = menu->addAction(model->headerData(section, Qt::Horizontal).toString().trimmed());
            shown->setCheckable(true);
            shown->setChecked(!header->isSectionHidden(section));
            QObject::connect(shown, &QAction::toggled, header, [header, section](bool on) {
                // The last shown column stays: a list without columns could not get them back.
                if (on || header->count() - header->hiddenSectionCount() > 1)
                    header->setSectionHidden(section, !on);
            });
        }
        menu->addSeparator();
        QObject::connect(menu->addAction(u"Fit to Contents"_s), &QAction::triggered, header,
            [header] { header->resizeSections(QHeaderView::ResizeToContents); });
        QObject::connect(menu->addAction(u"Reset Columns"_s), &QAction::triggered, header,
            [header] { header->restoreState(header->property(DefaultLayout).toByteArray()); });
    }

} // namespace

void install(FlatListView* list)
{
    QHeaderView* header = list->header();
    header->setSectionsMovable(true);
    header->setFirstSectionMovable(true);
    // This is taken before any restore(), so it is the layout the code built, not a remembered
    // one.
    header->setProperty(DefaultLayout, header->saveState());
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        header, &QHeaderView::customContextMenuRequested, header, [list, header](const QPoint& at) {
            // The menu lives on the stack, and exec() blocks until it closes.
            QMenu menu(header);
            menu.setObjectName(list->objectName() + u"HeaderMenu"_s);
            fillMenu(&menu, header);
            menu.exec(header->mapToGlobal(at));
        });
    // The same from the rows' context menu (the Menu key), which the keyboard reaches.
    auto* columns = new QMenu(list);
    columns->setObjectName(list->objectName() + u"ColumnsMenu"_s);
    // Filling the menu each time it shows keeps its check marks in step with columns hidden from
    // the header's own menu.
    QObject::connect(columns, &QMenu::aboutToShow, columns, [columns, header] { fillMenu(columns, header); });
    QAction* entry = columns->menuAction();
    entry->setText(u"Col&umns"_s);
    entry->setObjectName(list->objectName() + u"Columns"_s);
    auto* separator = new QAction(list);
    separator->setSeparator(true);
    // The separator sets the Columns entry apart from the list's other actions.
    list->addAction(separator);
    list->addAction(entry);
}

void restore(FlatListView* list, const Preferences& preferences)
{
    const QByteArray state
        = QByteArray::fromBase64(preferences.GetValue(layoutKey(), list->objectName(), QString()).toLatin1());
    // With nothing stored, the list keeps the layout it was built with.
    if (state.isEmpty())
        return;
    QHeaderView* header = list->header();
    // The sort arrow belongs to the rows of a search, not to the layout.
    const int sortSection = header->sortIndicatorSection();
    const Qt::SortOrder sortOrder = header->sortIndicatorOrder();
    // Blocking the header's signals keeps the restore from reaching code connected to them.
    const QSignalBlocker blocker(header);
    // A state that does not load, or one saved for another column count (say 8 saved while the
    // model now has 9), falls back to the default layout.
    if (!header->restoreState(state) || header->count() != header->model()->columnCount())
        header->restoreState(header->property(DefaultLayout).toByteArray());
    // The sort indicator taken before the restore is put back, so a stored layout never changes
    // which column shows as sorted.
    header->setSortIndicator(sortSection, sortOrder);
}

void store(const FlatListView* list, const Preferences& preferences)
{
    preferences.CreateKey(layoutKey());
    preferences.SetValue(
        layoutKey(), list->objectName(), QString::fromLatin1(list->header()->saveState().toBase64()));
}

} // namespace ColumnLayout
