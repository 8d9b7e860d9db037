/*
 * Shows the database settings of config.xml as an editable two-column tree, and tests, saves,
 * discards or reloads them. LoadDataConfigTree reads a flat list of nodes into m_nodes and builds
 * one tree item per node, each storing its row in that list. An edit made through ValueDelegate is
 * copied back into m_nodes by valueEdited, which also sets m_changed. TestDataConfig and
 * SaveDataConfig work from m_nodes alone, so each command first commits any open editor. Two
 * heading buttons in a splitter stand over the columns and keep the name column's width in step
 * with the splitter.
 */
#include "DataConfigView.h"

#include "config/ConfigLoader.h"
#include "config/Cool.h"
#include "config/SettingsFiles.h"
#include "core/AppInfo.h"
#include "core/LogFile.h"
#include "core/Messenger.h"
#include "data/AppContext.h"
#include "data/DataConfigTrial.h"
#include "data/IndexAdvice.h"
#include "ui/common/NamedButton.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

enum Column { NameColumn = 0, ValueColumn = 1 };
// Roles stored on the name cell: NodeRole holds the row in m_nodes, KeyRole a unique key for
// non-root items, and KindRole whether the node is an attribute.
enum Role { NodeRole = Qt::UserRole, KeyRole, KindRole };

const QString NoChanges = u"No changes have been made to the database configuration."_s;

// The running number of the tree's node keys, counted for the life of the process.
int nextKey()
{
    // The counter is static, so keys keep counting across reloads: a first load with four non-root
    // nodes uses Key1 to Key4, and the next load starts at Key5.
    static int key = 0;
    return ++key;
}

// The tree's value column: Enter or F2 on any cell of a row edits its value; typing moves to the
// row whose name starts with what was typed, as in every other tree.
class ConfigTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        // Any edit request on a row, including a double-click or F2 on the name cell, opens the
        // value cell instead.
        return QTreeWidget::edit(index.siblingAtColumn(ValueColumn), trigger, event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // Enter opens the editor only when none is open and the row's value cell is editable;
        // otherwise the key goes to the base class, so an open editor or a read-only row keeps the
        // usual handling.
        if (enter && state() != EditingState && currentIndex().isValid()
            && (currentIndex().siblingAtColumn(ValueColumn).flags() & Qt::ItemIsEditable)) {
            edit(currentIndex(), EditKeyPressed, event);
            return;
        }
        QTreeWidget::keyPressEvent(event);
    }
};

} // namespace

// The in-place editor (txtSuppMsflxg) laid over a value cell: it starts with the cell's text
// selected, and a text that differs from the one it started with is a change.
class ValueDelegate : public QStyledItemDelegate {
public:
    ValueDelegate(QObject* parent, std::function<void(QTreeWidgetItem*, const QString&)> edited)
        : QStyledItemDelegate(parent)
        , m_edited(std::move(edited))
    {
    }

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setObjectName(u"txtSuppMsflxg"_s);
        editor->setAccessibleName(u"Value of "_s + index.siblingAtColumn(NameColumn).data().toString());
        editor->setFrame(false);
        Q_UNUSED(option);
        // The open editor and its starting text are kept for editorChanged, commit and cancel,
        // which are called from outside the view; they are mutable because these overrides are
        // const.
        m_editor = editor;
        m_start = index.data().toString();
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* line = static_cast<QLineEdit*>(editor);
        line->setText(index.data().toString());
        line->selectAll();
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QString text = static_cast<QLineEdit*>(editor)->text();
        const QString before = index.data().toString();
        // An unchanged text writes nothing and skips the callback, so opening and closing an
        // editor leaves m_changed as it was.
        if (text == before)
            return;
        model->setData(index, text);
        // The parent is the tree passed at construction, which maps the index back to its item for
        // the callback.
        if (auto* tree = qobject_cast<QTreeWidget*>(parent()))
            m_edited(tree->itemFromIndex(index), before);
    }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        // Only the tracked editor is forgotten; the QPointer also clears itself if the editor is
        // deleted elsewhere.
        if (editor == m_editor)
            m_editor = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    QLineEdit* openEditor() const { return m_editor; }
    bool editorChanged() const { return m_editor && m_editor->text() != m_start; }
    void commit()
    {
        if (QLineEdit* editor = m_editor) {
            // commitData makes the view call setModelData with the editor's text before
            // closeEditor removes the editor; the reverse order would drop the typed value.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    void cancel()
    {
        // RevertModelCache closes the editor without writing, so the typed text is lost.
        if (QLineEdit* editor = m_editor)
            emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }

private:
    std::function<void(QTreeWidgetItem*, const QString&)> m_edited;
    mutable QPointer<QLineEdit> m_editor;
    mutable QString m_start;
};

DataConfigView::DataConfigView(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(u"PicDataConfig"_s);
    auto* title = new QLabel(u" Database Configuration Console"_s, this);
    title->setObjectName(u"lblDataConfig"_s);
    QFont font = title->font();
    font.setBold(true);
    // The title is 1.3 times the default size; for example, 9 points becomes 11.7.
    font.setPointSizeF(font.pointSizeF() * 1.3);
    title->setFont(font);

    m_tree = new ConfigTree(this);
    m_tree->setObjectName(u"TreeViewDataConfig"_s);
    m_tree->setAccessibleName(u"Database Settings and Values"_s);
    title->setBuddy(m_tree); // the view's title names its list
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({ u"Database Settings"_s, u"Values"_s });
    m_tree->setHeaderHidden(true); // the two heading buttons stand over the columns
    m_tree->setUniformRowHeights(true);
    m_tree->setAlternatingRowColors(true);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
        | QAbstractItemView::EditKeyPressed);
    m_tree->header()->setStretchLastSection(true);
    // The delegate is parented to the tree, which setModelData relies on to reach the edited item.
    m_delegate = new ValueDelegate(
        m_tree, [this](QTreeWidgetItem* item, const QString& before) { valueEdited(item, before); });
    m_tree->setItemDelegateForColumn(ValueColumn, m_delegate);

    // The splitter between the headings sets how the width is shared between names and values.
    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setObjectName(u"PicDataConfigSplit"_s);
    m_split->setAccessibleName(u"Split between settings and values"_s);
    m_split->setChildrenCollapsible(false);
    // Alt+D, or a click on the names' heading, goes to the tree.
    m_treeTitle = new QPushButton(u"&Database Settings"_s, m_split);
    m_treeTitle->setObjectName(u"cmdTreeViewTitle"_s);
    m_treeTitle->setMinimumWidth(20);
    m_valuesTitle = new QPushButton(u"Values"_s, m_split);
    m_valuesTitle->setObjectName(u"cmdmsfgrdTitle"_s);
    m_valuesTitle->setMinimumWidth(67);
    m_valuesTitle->setFocusPolicy(Qt::NoFocus); // a heading, not a command
    m_split->addWidget(m_treeTitle);
    m_split->addWidget(m_valuesTitle);
    m_split->setSizes({ 360, 500 });
    // Dragging the splitter sets the name column to the width of its heading.
    connect(m_split, &QSplitter::splitterMoved, this,
        [this] { m_tree->setColumnWidth(NameColumn, m_treeTitle->width()); });
    // The names' heading keeps its width when the view grows; the values' heading takes the rest.
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    connect(m_tree->header(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // Resizing the name column moves the splitter to match, and the comparison stops the two
        // handlers from feeding each other. For example, a splitter 860 wide with a 5-pixel handle
        // and a name column resized to 300 gives sizes 300 and 555; the values heading never goes
        // below 67.
        if (section == NameColumn && m_split->sizes().value(0) != size)
            m_split->setSizes({ size, qMax(67, m_split->width() - size - m_split->handleWidth()) });
    });
    connect(m_treeTitle, &QPushButton::clicked, this, &DataConfigView::focusTree);
    connect(m_valuesTitle, &QPushButton::clicked, this, &DataConfigView::focusValues);

    const auto button
        = [this](const QString& name, const QString& caption) { return namedButton(name, caption, this); };
    QPushButton* save = button(u"cmdDataConfigSave"_s, u"&Save All Changes"_s);
    QPushButton* discard = button(u"cmdDataConfigDiscard"_s, u"D&iscard All Changes"_s);
    QPushButton* reload = button(u"cmdDataConfigLoadConfig"_s, u"Reload Confi&guration"_s);
    QPushButton* expand = button(u"cmdDataConfigExpandAll"_s, u"Ex&pand All"_s);
    QPushButton* collapse = button(u"cmdDataConfigCollapseAll"_s, u"Coll&apse All"_s);
    QPushButton* test = button(u"cmdDataConfigTestConfig"_s, u"Test &Configuration Changes"_s);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(expand);
    buttons->addWidget(collapse);
    buttons->addStretch();
    buttons->addWidget(test);
    buttons->addWidget(save);
    buttons->addWidget(discard);
    buttons->addWidget(reload);
    m_files = new QLabel(this);
    m_files->setObjectName(u"lblDataConfigFile"_s);
    m_files->setWordWrap(true);
    m_files->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_files);
    layout->addWidget(m_split);
    layout->setSpacing(2);
    layout->addWidget(m_tree, 1);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    setTabOrder(m_tree, expand);
    setTabOrder(expand, collapse);
    setTabOrder(collapse, test);
    setTabOrder(test, save);
    setTabOrder(save, discard);
    setTabOrder(discard, reload);

    connect(expand, &QPushButton::clicked, this, [this] {
        // Any open edit is committed before the layout changes, as with the commands below.
        commitOpenEdit();
        m_tree->expandAll();
    });
    connect(collapse, &QPushButton::clicked, this, [this] {
        commitOpenEdit();
        // The root stays open, so that the elements stay in view and in reach of the keyboard.
        m_tree->collapseAll();
        if (QTreeWidgetItem* root = m_tree->topLevelItem(0))
            root->setExpanded(true);
    });
    // Collapsing a node under an open edit commits it first.
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [this] { commitOpenEdit(); });
    connect(test, &QPushButton::clicked, this, &DataConfigView::testChanges);
    connect(save, &QPushButton::clicked, this, &DataConfigView::saveChanges);
    connect(discard, &QPushButton::clicked, this, &DataConfigView::discardChanges);
    connect(reload, &QPushButton::clicked, this, &DataConfigView::reloadConfiguration);
}

bool DataConfigView::LoadDataConfigTree()
{
    // The tree and the node list are both emptied first, so a failed read leaves an empty tree.
    m_tree->clear();
    m_nodes.clear();
    QString error;
    if (!SettingsFiles::readDataConfig(m_context.local.configPath, &m_nodes, &error)) {
        m_context.messenger.critical(AppInfo::AppTitle, error);
        return false;
    }
    const QIcon elementIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon attributeIcon = style()->standardIcon(QStyle::SP_FileIcon);
    // Nodes arrive in document order with their depth, and each hangs under the last item seen one
    // level up. The list must start at depth 0 and go at most one level deeper per node.
    QList<QTreeWidgetItem*> parents; // by depth
    for (int row = 0; row < m_nodes.size(); ++row) {
        const DataConfigNode& node = m_nodes.at(row);
        // For example, depths 0,1,2,2,1 put both depth-2 items under the first depth-1 item and
        // the last item under the root.
        auto* item
            = node.depth == 0 ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(parents.at(node.depth - 1));
        item->setText(NameColumn, node.name);
        item->setIcon(NameColumn, node.isAttribute ? attributeIcon : elementIcon);
        // The row links the item to m_nodes, which valueEdited writes through.
        item->setData(NameColumn, NodeRole, row);
        item->setData(NameColumn, KindRole, node.isAttribute);
        if (node.depth > 0)
            item->setData(NameColumn, KeyRole, u"Key"_s + QString::number(nextKey()));
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (node.isAttribute) {
            item->setText(ValueColumn, node.value);
            // Empty values are not edited, as an empty cell offers nothing to change.
            if (!node.value.isEmpty() && node.element != DataConfigNode::Absent)
                flags |= Qt::ItemIsEditable;
            if (node.element == DataConfigNode::Absent)
                item->setToolTip(ValueColumn,
                    u"The default name: config.xml does not give this name, so it cannot be changed here."_s);
        } else {
            QFont bold = item->font(NameColumn);
            bold.setBold(true);
            item->setFont(NameColumn, bold);
        }
        item->setFlags(flags);
        // Cutting the list to this depth drops deeper entries, so a later node cannot attach to an
        // item from an earlier branch.
        parents.resize(node.depth + 1);
        parents[node.depth] = item;
    }
    m_tree->expandAll();
    m_tree->resizeColumnToContents(NameColumn);
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
    // The path read from is recorded so that SaveDataConfig can refuse to write these values into
    // a different file.
    m_treePath = m_context.local.configPath;
    m_treeLoaded = true;
    m_changed = false;
    return true;
}

void DataConfigView::configurationFileMoved()
{
    // A tree with edits is left as it is; its recorded path then differs from configPath, and
    // SaveDataConfig refuses it.
    if (m_treeLoaded && !hasUnsavedChanges())
        forgetTree();
}

void DataConfigView::showConfigurationFiles(const QString& inUse, const QString& next)
{
    // One line when both files are the same or no other file is pending; otherwise a second line
    // names the file the tree shows.
    if (inUse == next || next.isEmpty())
        m_files->setText(u"Configuration file in use: %1"_s.arg(QDir::toNativeSeparators(inUse)));
    else
        m_files->setText(
            u"Configuration file in use: %1\nShown below and used after File > Reload Configuration: "
            "%2"_s.arg(QDir::toNativeSeparators(inUse), QDir::toNativeSeparators(next)));
}

QString DataConfigView::configurationFilesText() const
{
    return m_files->text();
}

bool DataConfigView::valuesDiffer() const
{
    for (const DataConfigNode& node : m_nodes) {
        if (node.isAttribute && node.value != node.original)
            return true;
    }
    return false;
}

void DataConfigView::forgetTree()
{
    // The open editor is closed without writing before its item is cleared.
    m_delegate->cancel();
    m_tree->clear();
    m_nodes.clear();
    m_treeLoaded = false;
    m_changed = false;
}

void DataConfigView::valueEdited(QTreeWidgetItem* item, const QString& before)
{
    Q_UNUSED(before);
    if (!item)
        return;
    const int row = item->data(NameColumn, NodeRole).toInt();
    // The row is range-checked. m_changed is set even when the text matches what was read, which
    // saveChanges sorts out with valuesDiffer.
    if (row >= 0 && row < m_nodes.size())
        m_nodes[row].value = item->text(ValueColumn);
    m_changed = true;
}

bool DataConfigView::hasUnsavedChanges() const
{
    return m_changed || m_delegate->editorChanged();
}

void DataConfigView::commitOpenEdit()
{
    m_delegate->commit();
}

void DataConfigView::noChanges()
{
    m_context.messenger.inform(AppInfo::AppTitle, NoChanges);
    // Any open editor is closed without writing, discarding whatever it held.
    m_delegate->cancel();
}

QList<DataConfigNode> DataConfigView::nodesFromTree() const
{
    // A copy of the nodes as edited; the tree items themselves are not read back.
    return m_nodes;
}

int DataConfigView::TestDataConfig(QStringList* indexAdvice)
{
    // Elements in tree order with their attributes, as the statements are built from them.
    QList<DataConfigTrial::Element> elements;
    QString connectionString;
    // The root is skipped; each element starts an entry and each attribute joins the last element
    // seen. So root, db, table attribute, name attribute gives one element db with two attributes.
    // Attributes before any element are dropped, and the first connection-string seen is the one
    // tested.
    for (const DataConfigNode& node : m_nodes) {
        if (node.depth == 0)
            continue;
        if (!node.isAttribute) {
            elements.append({ node.name, {} });
            continue;
        }
        if (elements.isEmpty())
            continue;
        elements.last().attributes.append({ node.name, node.value });
        if (node.name == u"connection-string" && connectionString.isEmpty())
            connectionString = node.value;
    }
    // config.xml keeps its values enciphered, and the cipher keeps Latin-1 only: anything else would
    // be saved as "?" and name a table or file that does not exist.
    QStringList unstorable;
    for (const DataConfigTrial::Element& element : std::as_const(elements)) {
        for (const auto& [attribute, value] : element.attributes) {
            // Each value is checked for characters the cipher cannot keep; a failing value is
            // listed as element / attribute: characters, and nothing is tested while any remain.
            const QStringList characters = Cool::unstorable(value);
            if (!characters.isEmpty())
                unstorable << element.name + u" / "_s + attribute + u": "_s + characters.join(u", "_s);
        }
    }
    if (!unstorable.isEmpty()) {
        m_context.messenger.critical(AppInfo::AppTitle,
            u"These values hold characters that the configuration file cannot keep (it keeps the letters, digits and signs of Western European languages only):\n"_s
                + unstorable.join(u'\n'));
        return 0;
    }
    // Next, names that could end or extend a statement stop the test before any connection is
    // made.
    const QStringList unsafe = DataConfigTrial::unsafeNames(elements);
    if (!unsafe.isEmpty()) {
        m_context.messenger.critical(AppInfo::AppTitle,
            u"These values can not be used as table or column names, because they could end or extend a statement:\n"_s
                + unsafe.join(u'\n'));
        return 0;
    }
    // An empty connection string means the embedded database, as at start-up.
    const QString trimmed = connectionString.trimmed();
    if (trimmed.isEmpty() || trimmed == QString(QChar(0xD0)))
        connectionString = ConfigLoader::defaultConnectionString(m_context.appRoot);
    DbError error;
    QString missing;
    // The wait cursor covers only the trial and is restored before any message box opens.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = DataConfigTrial::run(connectionString, elements, &error, &missing, indexAdvice);
    QApplication::restoreOverrideCursor();
    if (ok)
        return 1;
    const QString cause = QString::number(error.number) + u": "_s + error.description;
    QString text = u"Could not test database configuration successfully: \n"_s + cause;
    QString logLine = u"Could not test database configuration successfully: "_s + cause;
    // Missing objects go on new lines in the message and, joined with '; ', onto the single log
    // line.
    if (!missing.isEmpty()) {
        text += u'\n' + missing;
        logLine += u' ' + QString(missing).replace(u'\n', u"; "_s);
    }
    m_context.messenger.critical(AppInfo::AppTitle, text);
    m_context.log.LogEntry(logLine);
    return 0;
}

void DataConfigView::testChanges()
{
    // Checked before committing, so an open editor with unchanged text counts as no change.
    if (!hasUnsavedChanges()) {
        noChanges();
        return;
    }
    commitOpenEdit();
    // The changed flag stays set: a tested change still waits to be saved.
    QStringList indexAdvice;
    if (TestDataConfig(&indexAdvice) != 1)
        return;
    m_context.messenger.inform(
        AppInfo::AppTitle, u"Successfully tested database configuration using modified values."_s);
    if (!indexAdvice.isEmpty()) {
        // Also in the log, where the statements can be copied for the database's administrator.
        m_context.log.LogEntry(IndexAdvice::report(indexAdvice).replace(u'\n', u' '));
        m_context.messenger.inform(AppInfo::AppTitle, IndexAdvice::report(indexAdvice));
    }
}

int DataConfigView::SaveDataConfig()
{
    // With nothing committed, nothing is written; saveChanges has already committed any open
    // editor.
    if (!m_changed)
        return 0;
    // Values read from one file are never written into another.
    if (m_treePath != m_context.local.configPath) {
        m_context.messenger.critical(AppInfo::AppTitle,
            u"These changes were made to the configuration file "_s + m_treePath
                + u", but the program now uses "_s + m_context.local.configPath
                + u".\nThey were not saved. Discard them (or reload the configuration) and make them again."_s);
        return 0;
    }
    // Every save is tested first; a failing test has already shown its message.
    if (TestDataConfig() != 1)
        return 0;
    const ConfigWrite written = SettingsFiles::saveDataConfig(m_context.local.configPath, nodesFromTree());
    if (written.status == ConfigWrite::Failed) {
        m_context.log.LogEntry(QString(written.error).replace(u'\n', u' '));
        m_context.messenger.critical(AppInfo::AppTitle, written.error);
        return 0;
    }
    // Cleared only after a successful write, so a failure keeps both the edits and the flag.
    m_changed = false;
    return 1;
}

void DataConfigView::saveChanges()
{
    if (!hasUnsavedChanges()) {
        noChanges();
        return;
    }
    // Asked before committing, so answering No leaves an open editor open.
    if (!m_context.messenger.askYesNo(AppInfo::AppTitle, u"Are you sure you want to save all the changes?"_s))
        return;
    commitOpenEdit();
    // Values typed back to what they were change nothing, and nothing is reported as saved.
    if (!valuesDiffer()) {
        m_changed = false;
        noChanges();
        return;
    }
    if (SaveDataConfig() != 1)
        return;
    // The tree is rebuilt from the file just written.
    LoadDataConfigTree();
    m_context.messenger.inform(AppInfo::AppTitle,
        u"Changes to database configuration were tested and saved successfully.\nHowever, these changes will not be loaded until you restart"_s
            + AppInfo::AppTitle + u"\nor simply click on 'Reload Configuration'. "_s);
}

void DataConfigView::discardChanges()
{
    if (!hasUnsavedChanges()) {
        noChanges();
        return;
    }
    // The default answer is No, as the edits are dropped and the file is read again.
    if (!m_context.messenger.askYesNoDefaultNo(
            AppInfo::AppTitle, u"Are you sure you want to discard all the changes?"_s))
        return;
    // The editor is closed unwritten before the reload. m_changed is cleared here because a failed
    // read returns without clearing it.
    m_delegate->cancel();
    m_changed = false;
    LoadDataConfigTree();
}

void DataConfigView::reloadConfiguration()
{
    if (!m_context.messenger.askYesNo(
            AppInfo::AppTitle, u"Are you sure you want to reload database configuration?"_s))
        return;
    // Only the request is sent; the reload itself happens wherever the signal is connected.
    emit reloadRequested();
}

void DataConfigView::focusTree()
{
    m_tree->setFocus();
    // Keeps the current row and moves to its name cell, so Alt+D lands where the selection was.
    if (QTreeWidgetItem* item = m_tree->currentItem())
        m_tree->setCurrentItem(item, NameColumn);
}

void DataConfigView::focusValues()
{
    m_tree->setFocus();
    // Same row, value cell, so Enter or F2 edits it.
    if (QTreeWidgetItem* item = m_tree->currentItem())
        m_tree->setCurrentItem(item, ValueColumn);
}
