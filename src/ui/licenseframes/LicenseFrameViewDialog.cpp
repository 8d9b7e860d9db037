/*
 * Shows a License Frame, or shows, edits or adds a License Parameter Set, as a two-column grid of
 * captions and values. The caller runs setUse first and then fillFromDatabase or fillEmpty: the
 * mode decides which cells can be edited, and the subject decides which query fills the rows.
 * GridCellDelegate supplies the in-place editors and calls markChanged only when a value really
 * differs. save reads the values back by fixed row position into a ParameterSetRecord and hands it
 * to GuardedSave together with the version read at fill time. keepShown keeps the rows as filled,
 * so save can tell which fields were left alone and build the history entry from the differences.
 */
#include "LicenseFrameViewDialog.h"

#include "core/AppInfo.h"
#include "core/Messenger.h"
#include "data/AppContext.h"
#include "data/DataAccess.h"
#include "data/GuardedSave.h"
#include "data/ReadQueries.h"
#include "data/WriteStatements.h"
#include "ui/common/FieldTexts.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString SupportAddress = u"support@velmont.com"_s;
// Row positions in the Parameter Set layout (Id, Name, then the two flags). The delegate uses them
// only when the subject is a Parameter Set.
constexpr int StartDateRow = 2;
constexpr int EndDateRow = 3;
// 2500 and 5000 twips at 96 dots per inch.
constexpr int NameColumnWidth = 167;
constexpr int ValueColumnWidth = 333;

// Takes both the stored form "1" and the shown form "True". Any other text, including an empty
// one, counts as false.
bool isTrue(const QString& text)
{
    return text == u"1" || text == u"True";
}

// Turns a stored flag into the text the grid and the chooser use: for example "1" gives "True",
// and "0" or "" gives "False".
QString flagText(const QString& stored)
{
    return isTrue(stored) ? u"True"_s : u"False"_s;
}

} // namespace

// The in-place editors of the value column: a text box, or the True/False chooser on the two flag
// rows. A cell takes the editor's value only when it differs, and only then is the grid changed.
class GridCellDelegate : public QStyledItemDelegate {
public:
    // The delegate is parented to the dialog, which owns it. It keeps the dialog so it can read
    // the subject and report changes.
    explicit GridCellDelegate(LicenseFrameViewDialog* dialog)
        : QStyledItemDelegate(dialog)
        , m_dialog(dialog)
    {
    }

    // Flag rows of a Parameter Set get the True/False chooser, and every other editable value cell
    // gets a frameless line edit. The editor is remembered so that the dialog's buttons can
    // commit, test or close it.
    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        QWidget* editor = nullptr;
        if (isFlagRow(index.row())) {
            auto* chooser = new QComboBox(parent);
            chooser->setObjectName(u"cmbLicenseFrameViewTrueFalse"_s);
            chooser->setAccessibleName(u"Value"_s);
            chooser->addItems({ u"True"_s, u"False"_s });
            // A choice is written at once, as the list closes.
            connect(chooser, &QComboBox::activated, this,
                [this, chooser] { emit const_cast<GridCellDelegate*>(this)->commitData(chooser); });
            editor = chooser;
        } else {
            auto* text = new QLineEdit(parent);
            text->setObjectName(u"txtLicenseFrameView"_s);
            text->setAccessibleName(u"Value"_s);
            text->setFrame(false);
            editor = text;
        }
        // m_active is a QPointer, so it drops to null by itself if the editor is deleted without
        // passing through destroyEditor.
        m_active = editor;
        return editor;
    }

    // Forgets the editor before it is destroyed, so activeEditor and commitAndClose stop returning
    // it.
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        if (m_active == editor)
            m_active = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString cell = index.data().toString();
        if (auto* chooser = qobject_cast<QComboBox*>(editor)) {
            // Index 0 is "True" and index 1 is "False", following the order given to addItems.
            chooser->setCurrentIndex(isTrue(cell) ? 0 : 1);
            return;
        }
        auto* text = static_cast<QLineEdit*>(editor);
        // Filled once: the view asks again after every commit while the editor stays open.
        if (text->property("startText").isValid())
            return;
        text->setText(cell);
        // startText is the cell's text when the box opened. setModelData and textChanged both
        // measure changes against it.
        text->setProperty("startText", cell);
        text->selectAll();
    }

    // Only a real difference reaches the model and markChanged. Opening a cell and leaving it
    // untouched therefore leaves m_changed false.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QString cell = index.data().toString();
        if (auto* chooser = qobject_cast<QComboBox*>(editor)) {
            if (chooser->currentText() != cell) {
                model->setData(index, chooser->currentText());
                m_dialog->markChanged();
            }
            return;
        }
        auto* text = static_cast<QLineEdit*>(editor);
        if (text->text() != text->property("startText").toString()) {
            model->setData(index, text->text());
            // Moving startText forward means a second commit of the same text does not count
            // again. One example is the commitData sent by commitAndClose after the view has
            // already committed.
            text->setProperty("startText", text->text());
            m_dialog->markChanged();
        }
    }

    void updateEditorGeometry(
        QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // The editor covers exactly the cell's rectangle.
        editor->setGeometry(option.rect);
    }

    // Returns the open editor, or null when no editor is open.
    QWidget* activeEditor() const { return m_active; }
    // The open text box's text differs from the text it started with.
    bool textChanged() const
    {
        auto* text = qobject_cast<QLineEdit*>(m_active.data());
        return text && text->text() != text->property("startText").toString();
    }
    // Writes the open editor's value through setModelData and then closes the editor. Does nothing
    // when no editor is open. save calls it before reading the grid, so that typed text counts.
    void commitAndClose()
    {
        if (QWidget* editor = m_active) {
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

private:
    // In the Frame subject no row is a flag row, so every editable cell there would get a text
    // box.
    bool isFlagRow(int row) const
    {
        return m_dialog->m_subject == LicenseFrameViewDialog::ParameterSet
            && (row == StartDateRow || row == EndDateRow);
    }

    LicenseFrameViewDialog* m_dialog;
    // mutable because createEditor and destroyEditor are const overrides that still have to record
    // the editor.
    mutable QPointer<QWidget> m_active;
};

// Builds the widgets only. The grid stays empty until setUse and one of the fill methods run, and
// the mode starts as View.
LicenseFrameViewDialog::LicenseFrameViewDialog(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
{
    setObjectName(u"frmLicenseFrameView"_s);
    setWindowTitle(u" License Frame"_s);
    m_title = new QLabel(u"License Frame Details:"_s, this);
    m_title->setObjectName(u"lblLicenseFrameViewTitle"_s);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    auto* col1 = new QLabel(u"Property Name"_s, this);
    col1->setObjectName(u"lblLicenseFrameViewCol1"_s);
    col1->setFont(bold);
    col1->setFixedWidth(NameColumnWidth);
    auto* col2 = new QLabel(u"Value"_s, this);
    col2->setObjectName(u"lblLicenseFrameViewCol2"_s);
    col2->setFont(bold);

    // The grid starts with no rows and two columns; setRows adds the rows.
    m_grid = new QTableWidget(0, 2, this);
    m_grid->setObjectName(u"msfgrdLicenseFrameView"_s);
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(0, NameColumnWidth);
    m_grid->setColumnWidth(1, ValueColumnWidth);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid for the buttons instead of stepping from cell to cell.
    m_grid->setTabKeyNavigation(false);
    m_delegate = new GridCellDelegate(this);
    // Only the value column gets these editors. Name cells are never made editable.
    m_grid->setItemDelegateForColumn(1, m_delegate);
    col1->setBuddy(m_grid);

    m_ok = new QPushButton(u"Save Changes"_s, this);
    m_ok->setObjectName(u"cmdLicenseFrameViewOK"_s);
    m_discard = new QPushButton(u"Discard Changes"_s, this);
    m_discard->setObjectName(u"cmdLicenseFrameViewDiscard"_s);
    m_cancel = new QPushButton(u"Close"_s, this);
    m_cancel->setObjectName(u"cmdLicenseFrameViewCancel"_s);
    // Enter no longer presses whichever button has focus. Only the default that arrangeButtons
    // sets answers Enter.
    for (QPushButton* b : { m_ok, m_discard, m_cancel })
        b->setAutoDefault(false);

    auto* headings = new QHBoxLayout;
    headings->setSpacing(0);
    headings->addWidget(col1);
    headings->addWidget(col2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8); // 120 twips
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_discard);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addLayout(headings);
    layout->addWidget(m_grid, 1);
    // Leaves a blank strip one grid row high between the grid and the buttons.
    layout->addSpacing(m_grid->verticalHeader()->defaultSectionSize());
    layout->addLayout(buttons);

    connect(m_grid, &QTableWidget::cellClicked, this, &LicenseFrameViewDialog::cellClicked);
    // Where values can be edited the cursor stays in the value column, so that the keyboard reaches
    // every value without passing over the names.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        // row >= 0 skips the change to row -1 that happens when the current cell is cleared.
        if (m_mode != View && column == 0 && row >= 0)
            m_grid->setCurrentCell(row, 1);
    });
    connect(m_ok, &QPushButton::clicked, this, &LicenseFrameViewDialog::save);
    connect(m_discard, &QPushButton::clicked, this, &LicenseFrameViewDialog::discard);
    connect(m_cancel, &QPushButton::clicked, this, &LicenseFrameViewDialog::cancel);
    setTabOrder(m_grid, m_ok);
    setTabOrder(m_ok, m_discard);
    setTabOrder(m_discard, m_cancel);
}

// The id goes into the frame id or the parameter set id, depending on the subject. View mode hides
// Save and Discard and turns editing off, and Add renames Save and Close.
void LicenseFrameViewDialog::setUse(
    Subject subject, Mode mode, qint32 id, const QString& caption, const QString& title)
{
    m_subject = subject;
    m_mode = mode;
    if (subject == Frame)
        m_frameId = id;
    else
        m_parameterSetId = id;
    setWindowTitle(caption);
    m_title->setText(title);
    m_grid->setAccessibleName(title);
    m_ok->setVisible(mode != View);
    m_discard->setVisible(mode != View);
    m_cancel->setText(mode == Add ? u"Cancel"_s : u"Close"_s);
    if (mode == Add) {
        m_ok->setText(u"Save License Parameter Set"_s);
        m_ok->setMinimumWidth(172); // 2575 twips
    }
    // In Add and Edit modes, F2, any typed key or a double-click opens the editor. cellClicked
    // also opens it on a single click.
    m_grid->setEditTriggers(mode == View ? QAbstractItemView::NoEditTriggers
                                         : QAbstractItemView::EditKeyPressed
                | QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
    arrangeButtons();
}

void LicenseFrameViewDialog::arrangeButtons()
{
    // Keyboard users land on the grid first; in view mode Close is the only command.
    m_cancel->setDefault(m_mode == View);
}

// Rebuilds the grid from (caption, value) pairs. Row 0, the Id, is never editable, and in View
// mode no row is.
void LicenseFrameViewDialog::setRows(const QList<std::pair<QString, QString>>& rows)
{
    m_grid->clearContents();
    m_grid->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        auto* name = new QTableWidgetItem(rows.at(row).first);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto* value = new QTableWidgetItem(rows.at(row).second);
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (m_mode != View && row != 0)
            flags |= Qt::ItemIsEditable;
        value->setFlags(flags);
        m_grid->setItem(row, 0, name);
        m_grid->setItem(row, 1, value);
    }
    // The grid shows every row (the rows plus one and a half rows of room) where the screen allows;
    // on a small screen the dialog fits it and the grid scrolls.
    const int rowHeight = m_grid->verticalHeader()->defaultSectionSize();
    // For example, 15 rows at a row height of 30 give wanted = 450 + 45 = 495. room is the
    // screen's usable height less eight row heights, and the result never drops below four rows.
    const int wanted = rowHeight * int(rows.size()) + rowHeight * 3 / 2;
    // screen() can be null before the dialog is shown, so the primary screen is used instead. With
    // no screen at all, room equals wanted and the grid gets its full height.
    const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    const int room = shownOn ? shownOn->availableGeometry().height() - 8 * rowHeight : wanted;
    m_grid->setMinimumHeight(qMax(4 * rowHeight, qMin(wanted, room)));
    m_grid->setMinimumWidth(NameColumnWidth + ValueColumnWidth + 2 * m_grid->frameWidth());
    // Starts on row 1's value, past the read-only Id. A single row starts on row 0, and no rows
    // clears the current cell with -1.
    m_grid->setCurrentCell(rows.isEmpty() ? -1 : qMin(1, int(rows.size()) - 1), 1);
    adjustSize();
}

// Builds the rows for the current subject. If loading fails, it reports the failure, calls reject
// and returns 0, leaving the grid as it was. On success it returns 1 after setRows and keepShown.
int LicenseFrameViewDialog::fillFromDatabase()
{
    ReadQueries queries(*m_context.data);
    Messenger& messenger = m_context.messenger;
    const auto text = [](const ResultSet& r, int column) { return r.text(column); };
    QList<std::pair<QString, QString>> rows;
    // Appends the 15-row layout shared by both subjects: id, name, the two flags as True/False,
    // ten parameters and the description. Each query numbers its columns differently, so the
    // indices are passed in. In the Parameter Set subject these are the rows save reads, rows 1 to
    // 14.
    const auto parameterRows
        = [&](const ResultSet& r, int id, int name, int start, int end, int param1, int description) {
              rows.append({ u"License Parameter Set Id"_s, text(r, id) });
              rows.append({ u"Parameter Set Name"_s, text(r, name) });
              rows.append({ u"Use Start Date"_s, flagText(text(r, start)) });
              rows.append({ u"Use End Date"_s, flagText(text(r, end)) });
              for (int i = 0; i < 10; ++i)
                  rows.append({ u"Parameter "_s + QString::number(i + 1), text(r, param1 + i) });
              rows.append({ u"Parameter Set Description"_s, text(r, description) });
          };

    if (m_subject == Frame) {
        using namespace FrameDetailColumn;
        ResultSet r = queries.GetLicenseFrameDetails(m_frameId, 0, QString(), QString(), QString());
        // The list shows frames whose Parameter Set is missing; their details cannot be shown.
        if (!r.isOpen() || !r.next() || r.isNull(ParameterSetId)) {
            messenger.critical(AppInfo::AppTitle,
                u"The License Frame details could not be loaded."_s
                    + u" Please verify the data integrity of this License Frame."_s
                    + u" Make sure that the License Frame is associated with at least one license parameter set and that the associated parameter set exists in the database."_s
                    + u" See Help or contact "_s + SupportAddress + u" with Error Number Tsy0121."_s);
            reject();
            return 0;
        }
        rows.append({ u"License Frame Id"_s, text(r, Id) });
        rows.append({ u"License Frame Name"_s, text(r, Name) });
        rows.append({ u"Application Name"_s, text(r, ApplicationName) });
        rows.append({ u"Application Short Name"_s, text(r, ApplicationShortName) });
        rows.append({ u"Component Name"_s, text(r, ComponentName) });
        rows.append({ u"Component Short Name"_s, text(r, ComponentShortName) });
        rows.append({ u"License Password Id"_s, text(r, PasswordId) });
        // A null password gives a blank row with no caption, which the history list then skips.
        // When passwords are shown, the value reads "hint: password", and a null hint becomes one
        // blank, as in " : abc". Otherwise only the hint appears, under "Password".
        if (r.isNull(Password))
            rows.append({ QString(), QString() });
        else if (m_context.showsLicensePasswords())
            rows.append({ u"Password Hint: Password"_s,
                (r.isNull(PasswordHint) ? u" "_s : text(r, PasswordHint)) + u": "_s + text(r, Password) });
        else
            rows.append({ u"Password"_s, text(r, PasswordHint) });
        rows.append({ u"License Frame Description"_s, text(r, Description) });
        parameterRows(
            r, ParameterSetId, ParameterSetName, UseStartDate, UseEndDate, Param1, ParameterDescription);
    } else {
        using namespace ParameterSetColumn;
        DbError error;
        // Reads the record's version by its primary key, for GuardedSave to check later. View mode
        // goes on even if this read fails.
        m_recordVersion = RecordVersion::read(
            *m_context.data, { u'b', { { u"primary-key"_s, Param::Int(m_parameterSetId) } } }, &error);
        // Without what the record held, a save could not tell another desk's change from none.
        if (m_mode == Edit && !m_recordVersion.isValid()) {
            m_context.data->reportFailure(u"The License Parameter Set could not be read."_s, error);
            reject();
            return 0;
        }
        ResultSet r = queries.GetParameterSets(m_parameterSetId);
        if (!r.isOpen() || !r.next()) {
            messenger.critical(AppInfo::AppTitle,
                u"The License Parameter Set details could not be loaded."_s
                    + u" Please verify the data integrity of this License Parameter Set."_s
                    + u" Make sure that the License Parameter Set exists in the database."_s
                    + u" See Help or contact "_s + SupportAddress + u" with Error Number Tsy0122."_s);
            reject();
            return 0;
        }
        parameterRows(r, Id, Name, UseStartDate, UseEndDate, Param1, Description);
    }
    // The rows shown and the rows kept by keepShown are the same list, so their positions line up.
    setRows(rows);
    keepShown(rows);
    return 1;
}

// Stores each caption as the field name beside its text, one entry per grid row. save compares
// against these entries, and FieldTexts::changes takes them as the state before the edit.
void LicenseFrameViewDialog::keepShown(const QList<std::pair<QString, QString>>& rows)
{
    m_shownRows.clear();
    for (const auto& [field, text] : rows)
        m_shownRows.append({ field, text });
}

// Uses the same row positions as parameterRows so that save reads the same rows. Both flags start
// as False.
int LicenseFrameViewDialog::fillEmpty()
{
    QList<std::pair<QString, QString>> rows { { u"License Parameter Set Id"_s, QString() },
        { u"Parameter Set Name"_s, QString() }, { u"Use Start Date"_s, u"False"_s },
        { u"Use End Date"_s, u"False"_s } };
    for (int i = 1; i <= 10; ++i)
        rows.append({ u"Parameter "_s + QString::number(i), QString() });
    rows.append({ u"Description"_s, QString() });
    setRows(rows);
    keepShown(rows);
    return 1;
}

// A single click on either column opens the value editor, except on the Id row or in View mode.
void LicenseFrameViewDialog::cellClicked(int row, int)
{
    if (m_mode == View || row == 0)
        return;
    m_grid->setCurrentCell(row, 1);
    m_grid->editItem(m_grid->item(row, 1));
}

void LicenseFrameViewDialog::commitEditor()
{
    m_delegate->commitAndClose();
}

// Only an open text box counts here. The chooser commits each choice as soon as it is made, so its
// changes already show in m_changed.
bool LicenseFrameViewDialog::editorChanged() const
{
    return m_delegate->textChanged();
}

// Add goes on to save even when nothing was typed, while Edit stops with a message when nothing
// changed.
void LicenseFrameViewDialog::save()
{
    if (m_mode == View)
        return;
    commitEditor();
    Messenger& messenger = m_context.messenger;
    if (m_mode == Edit && !m_changed) {
        messenger.inform(AppInfo::AppTitle, u"No changes have been made to the License Parameter Set."_s);
        return;
    }
    const auto value = [this](int row) {
        QTableWidgetItem* item = m_grid->item(row, 1);
        return item ? item->text() : QString();
    };
    ParameterSetRecord set;
    set.id = m_parameterSetId;
    set.name = value(1).trimmed(); // a name of blanks is no name
    set.useStartDate = isTrue(value(StartDateRow)) ? 1 : 0;
    set.useEndDate = isTrue(value(EndDateRow)) ? 1 : 0;
    for (int i = 0; i < 10; ++i)
        set.params[size_t(i)] = value(4 + i);
    set.description = value(14);
    // Values the user left as they were shown keep their stored form: a flag stored as "True"
    // stays "True", a parameter with trailing blanks keeps them.
    if (m_mode == Edit) {
        const auto shown
            = [this](int row) { return row < m_shownRows.size() ? m_shownRows.at(row).text : QString(); };
        // The keys are indexed by grid row. Row 0, the Id, has no key, and the loop below starts
        // at 1.
        QStringList keys { QString(), u"parameter-set-name"_s, u"use-start-date"_s, u"use-end-date"_s };
        for (int i = 1; i <= 10; ++i)
            keys << u"param"_s + QString::number(i);
        keys << u"description"_s;
        for (int row = 1; row < keys.size(); ++row) {
            const bool flag = row == StartDateRow || row == EndDateRow;
            // Flags are compared by their truth and everything else by exact text. For example, a
            // flag shown as "True" and still "True" is listed as unchanged, while a parameter
            // whose trailing blank was removed is not.
            if (flag ? isTrue(shown(row)) == isTrue(value(row)) : shown(row) == value(row))
                set.unchanged << keys.at(row);
        }
    }
    if (set.name.isEmpty()) {
        messenger.critical(AppInfo::AppTitle,
            u"Please note the following before saving this License Parameter Set:\nEnter a name for this License Parameter Set."_s);
        return;
    }
    // Only Edit asks for confirmation; Add saves straight away.
    if (m_mode == Edit
        && !messenger.askYesNo(AppInfo::AppTitle,
            u"Would you like to save changes made to the License Parameter Set?"_s, Messenger::Icon::Warning))
        return;
    DataAccess& access = *m_context.data;
    QList<RecordVersion> versions;
    // A new record has no version to check.
    if (m_mode != Add)
        versions << m_recordVersion;
    // GuardedSave receives the versions, a label for its messages, the write step and the history
    // step. Changed reloads the grid from the database, Deleted closes the dialog, Saved accepts
    // it, and any other outcome keeps the dialog open with its edits.
    const GuardedSave::Outcome outcome
        = GuardedSave(access, *m_context.history)
              .run(
                  versions, u"this License Parameter Set"_s,
                  [&] {
                      // The write step counts as success only on Result::Succeeded.
                      return WriteStatements(access).SaveParameterSet(
                                 m_mode == Add ? SaveMode::NewRecord : SaveMode::ExistingRecord, set)
                          == Result::Succeeded;
                  },
                  [&] {
                      // Each row under the field name it was filled with, never the caption the grid shows.
                      FieldTexts::Texts now;
                      // Pairs each kept field name with the grid's current value and skips rows
                      // whose field name is empty, such as the blank password row.
                      for (int row = 0; row < m_shownRows.size(); ++row) {
                          if (!m_shownRows.at(row).field.isEmpty())
                              now.append({ m_shownRows.at(row).field, value(row) });
                      }
                      return QList<HistoryEntry> { { m_mode == Add ? ChangeKind::Add : ChangeKind::Edit,
                          ChangeHistory::ParameterSetTable, set.name,
                          FieldTexts::changes(m_shownRows, now) } };
                  });
    if (outcome == GuardedSave::Changed) {
        // RevertModelCache closes the editor without writing its text back, before the grid is
        // refilled.
        if (QWidget* editor = m_delegate->activeEditor())
            emit m_delegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        m_changed = false;
        fillFromDatabase();
        return;
    }
    if (outcome == GuardedSave::Deleted) {
        m_changed = false;
        // done(Rejected) goes around the overridden reject, so cancel does not ask its question
        // here.
        done(QDialog::Rejected);
        return;
    }
    if (outcome != GuardedSave::Saved)
        return;
    // Copies set.id back before accepting, so callers can read parameterSetId after exec returns.
    m_parameterSetId = set.id;
    m_changed = false;
    accept();
}

// Asks first, with No as the default. It then closes any editor without committing it and refills
// the grid: empty in Add mode, from the database otherwise.
void LicenseFrameViewDialog::discard()
{
    Messenger& messenger = m_context.messenger;
    if (!m_changed && !editorChanged()) {
        messenger.inform(AppInfo::AppTitle, u"No changes have been made to the License Parameter Set."_s);
        return;
    }
    if (!messenger.askYesNoDefaultNo(AppInfo::AppTitle,
            u"Are you sure you want to discard all the changes made to this License Parameter Set?"_s))
        return;
    if (QWidget* editor = m_delegate->activeEditor())
        emit m_delegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    m_changed = false;
    if (m_mode == Add)
        fillEmpty();
    else
        fillFromDatabase();
}

void LicenseFrameViewDialog::cancel()
{
    // Typed values are not dropped without a question.
    if ((m_changed || editorChanged())
        && !m_context.messenger.askYesNoDefaultNo(AppInfo::AppTitle,
            u"Are you sure you want to close this form without saving changes?"_s, Messenger::Icon::Warning))
        return;
    m_changed = false;
    // Calls the base class directly, because the override would call cancel again.
    QDialog::reject();
}

void LicenseFrameViewDialog::reject()
{
    // Escape and the window's close box are the cancel button.
    cancel();
}

void LicenseFrameViewDialog::fillParameterSetCombo(AppContext& context, QComboBox* combo, qint32 selectId)
{
    ResultSet sets = ReadQueries(*context.data).GetParameterSets(-1);
    if (!sets.isOpen())
        return;
    // A combo box selects its first entry by itself; only the given id is to be selected.
    int chosen = combo->count() == 0 ? -1 : combo->currentIndex();
    while (sets.next()) {
        const qint32 id = qint32(sets.value(ParameterSetColumn::Id).toLongLong());
        combo->addItem(u" "_s + sets.text(ParameterSetColumn::Name), id);
        if (selectId != -1 && id == selectId)
            chosen = combo->count() - 1;
    }
    // For example, in an empty combo box where no id matches, -1 leaves nothing selected.
    combo->setCurrentIndex(chosen);
}

// Opens a modal, read-only dialog. exec runs only when filling succeeded, and a failed fill has
// already told the user why.
void LicenseFrameViewDialog::showFrameDetails(AppContext& context, qint32 frameId, QWidget* parent)
{
    LicenseFrameViewDialog dialog(context, parent);
    dialog.setUse(Frame, View, frameId, u" License Frame"_s, u"License Frame Details:"_s);
    if (dialog.fillFromDatabase() == 1)
        dialog.exec();
}
