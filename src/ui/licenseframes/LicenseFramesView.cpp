/*
 * A RecordListPanel page that lists License Frames and opens the editor or the details dialog for
 * them. Search turns the one checked "List" option and the Find text into query patterns, checks
 * their lengths against the column limits, then refills the model through
 * ListRows::LicenseFrameRows. Adding, editing and deleting run Search again after a change
 * succeeds, so the list follows the database. restoreChoices and storeChoices keep the list-by
 * option, the sort position and the software-products flag in RecentOptions; their texts have to
 * match each other.
 */
#include "LicenseFramesView.h"

#include "LicenseFrameEditor.h"
#include "LicenseFrameViewDialog.h"

#include "config/RecentOptions.h"
#include "core/AppInfo.h"
#include "core/Messenger.h"
#include "data/AppContext.h"
#include "data/DataAccess.h"
#include "data/DeleteStatements.h"
#include "data/ReadQueries.h"
#include "lists/ListRows.h"
#include "ui/common/FlatListView.h"
#include "ui/common/LabelLinks.h"
#include "ui/common/ViewHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

LicenseFramesView::LicenseFramesView(AppContext& context, QWidget* parent)
    : RecordListPanel(context, parent)
{
    setObjectName(u"PicLicFrameView"_s);
    buildControls();
}

void LicenseFramesView::buildControls()
{
    QLabel* heading = title(u"lblLicFrameTop"_s, u" License Frame Console"_s);
    m_byName = option(u"optLicFrameName"_s, u"By Name"_s);
    m_name = lineEdit(u"txtLicFrameName"_s);
    m_byApplication = option(u"optLicFrameAppName"_s, u"By Application Name"_s);
    m_application = lineEdit(u"txtLicFrameAppName"_s);
    m_byComponent = option(u"optLicFrameCompName"_s, u"By Component Name"_s);
    m_component = lineEdit(u"txtLicFrameCompName"_s);
    m_all = option(u"optLicFrameAll"_s, u"All"_s);
    m_sortBy = combo(u"cmbLicFrameSortBy"_s);
    m_sortBy->addItems({ u"License Frame Id"_s, u"License Frame Name"_s, u"Application Name"_s,
        u"Component Name"_s, u"Parameter Set Id"_s, u"Parameter Name"_s, u"Password Id"_s });
    m_search = button(u"cmdLicFrameReload"_s, u"&Search"_s);
    QPushButton* clearAll = createClearAll(u"cmdLicFrameClearAll"_s);
    QCheckBox* selectAll = createSelectAll(u"chkLicFrame"_s);
    createList(u"lvLicFrame"_s, u" License Frame Console"_s, ListColumns::licenseFrames());
    m_edit = button(u"cmdLicFrameEdit"_s, u"View/Ed&it License Frame"_s);
    m_delete = button(u"cmdLicFrameDelete"_s, u"&Delete Selected License Frame"_s);
    m_add = button(u"cmdLicFrameAdd"_s, u"Create Ne&w License Frame"_s);

    auto* listBy = new QGroupBox(u"List"_s, this);
    listBy->setObjectName(u"frameLicFrameListBy"_s);
    auto* listGrid = new QGridLayout(listBy);
    // Each option's caption names the box it fills in.
    int line = 0;
    // Each of the three options gets a caption linked to its text box. All has no box and sits
    // alone on row 3.
    for (const auto& [option, box] : { std::pair<QRadioButton*, QLineEdit*> { m_byName, m_name },
             { m_byApplication, m_application }, { m_byComponent, m_component } }) {
        auto* caption = new LabelLinks::OptionCaption(option->text(), option, box, listBy);
        listGrid->addLayout(LabelLinks::optionRow(option, caption), line, 0);
        listGrid->addWidget(box, line, 1);
        ++line;
    }
    listGrid->addWidget(m_all, 3, 0);

    auto* filters = new QGridLayout;
    filters->addWidget(listBy, 0, 0, 1, 3);
    filters->addWidget(label(u"lblLicFrameSortBy"_s, u"Sort By:"_s, m_sortBy), 1, 0);
    filters->addWidget(m_sortBy, 1, 1);
    filters->setColumnStretch(2, 1);
    QLineEdit* find = createFind(u"txtLicFrameFind"_s, u"frame, application or component name"_s);
    arrange(
        heading, filters, { findLabel(), find, m_search, clearAll, selectAll }, { m_add, m_delete, m_edit });
    setDeleteButton(m_delete);
    // Keyboard order runs through the filters, then Find and the search commands, then the list,
    // then the row commands.
    setTabChain({ m_byName, m_name, m_byApplication, m_application, m_byComponent, m_component, m_all,
        m_sortBy, find, m_search, clearAll, selectAll, list(), m_add, m_delete, m_edit });

    setSearchButton(m_search);
    describeNameFilter(m_name, u"License Frame Name"_s);
    describeNameFilter(m_application, u"Application Name"_s);
    describeNameFilter(m_component, u"Component Name"_s);
    connect(m_search, &QPushButton::clicked, this, &LicenseFramesView::searchClicked);
    connect(
        m_sortBy, &QComboBox::activated, this, [this](int position) { sortChosen(position, m_sortIndex); });
    // Typing in a box checks that box's option, so the next Search uses the text just typed.
    connect(m_name, &QLineEdit::textEdited, this, [this] { m_byName->setChecked(true); });
    connect(m_application, &QLineEdit::textEdited, this, [this] { m_byApplication->setChecked(true); });
    connect(m_component, &QLineEdit::textEdited, this, [this] { m_byComponent->setChecked(true); });
    connect(m_edit, &QPushButton::clicked, this, &LicenseFramesView::editFrame);
    connect(m_delete, &QPushButton::clicked, this, &LicenseFramesView::deleteFrame);
    connect(m_add, &QPushButton::clicked, this, &LicenseFramesView::addFrame);
    connect(list(), &QAbstractItemView::doubleClicked, this, &LicenseFramesView::showDetails);
    // Enter on a row shows its details, as a double-click does.
    for (const auto key : { Qt::Key_Return, Qt::Key_Enter }) {
        // WidgetShortcut makes Enter act only while the list itself has focus.
        auto* shortcut = new QShortcut(QKeySequence(key), list(), nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { showDetails(list()->currentIndex()); });
    }
}

QWidget* LicenseFramesView::firstControl() const
{
    return m_search;
}

// Any stored text other than the three names, "All" included, checks All. The sort position is
// restored in the same way.
bool LicenseFramesView::restoreChoices(const RecentOptions& options)
{
    if (options.licenseFrameListBy == u"License Frame Name")
        m_byName->setChecked(true);
    else if (options.licenseFrameListBy == u"Application Name")
        m_byApplication->setChecked(true);
    else if (options.licenseFrameListBy == u"Component Name")
        m_byComponent->setChecked(true);
    else
        m_all->setChecked(true);
    ViewHelpers::selectPosition(m_sortBy, options.licenseFrameOrderBy);
    // m_sortIndex starts out matching the restored position.
    m_sortIndex = qint16(m_sortBy->currentIndex());
    m_softwareProductsOnly = options.softwareProductsOnly;
    return false; // searched when first shown
}

void LicenseFramesView::storeChoices(RecentOptions& options) const
{
    // These texts must match the ones restoreChoices compares against, or the choice falls back to
    // All.
    options.licenseFrameListBy = m_byName->isChecked() ? u"License Frame Name"_s
        : m_byApplication->isChecked()                 ? u"Application Name"_s
        : m_byComponent->isChecked()                   ? u"Component Name"_s
                                                       : u"All"_s;
    options.licenseFrameOrderBy = qint16(m_sortBy->currentIndex());
    options.softwareProductsOnly = m_softwareProductsOnly;
}

// Restrictions turn off only Add, Edit and Delete. Searching and showing details stay available.
void LicenseFramesView::applyRestrictions(bool restricted)
{
    for (QPushButton* command : { m_add, m_edit, m_delete })
        command->setEnabled(!restricted);
}

// Only the checked option's box becomes a pattern, and the other two stay empty. When no option is
// checked, All gets checked and no box is used.
void LicenseFramesView::Search()
{
    if (m_sortBy->currentIndex() < 0)
        m_sortBy->setCurrentIndex(0);
    const qint16 sortIndex = qint16(m_sortBy->currentIndex());
    QString namePattern, applicationPattern, componentPattern;
    if (m_byName->isChecked())
        namePattern = likePattern(m_name->text());
    else if (m_byApplication->isChecked())
        applicationPattern = likePattern(m_application->text());
    else if (m_byComponent->isChecked())
        componentPattern = likePattern(m_component->text());
    else
        m_all->setChecked(true);

    const ReadQueries queries(*m_context.data);
    // Each text is checked against the longest allowed value of its column. If any text fails,
    // Search stops before touching the list.
    if (!searchTextsFit({ { u"The text in Find"_s, findText(),
                              queries.longestOf(ReadQueries::frameDetailsFindColumns()), findBox() },
            { u"The License Frame Name"_s, namePattern,
                queries.longestOf({ { u'c', u"license-frame-name"_s } }), m_name },
            { u"The Application Name"_s, applicationPattern,
                queries.longestOf({ { u'c', u"application-name"_s } }), m_application },
            { u"The Component Name"_s, componentPattern, queries.longestOf({ { u'c', u"component-name"_s } }),
                m_component } }))
        return;
    // With no pattern and no Find text, the search is marked as covering every frame.
    setSearchCoversEverything(namePattern.isEmpty() && applicationPattern.isEmpty()
        && componentPattern.isEmpty() && findText().isEmpty());
    clearForSearch(); // the old rows go before the new ones are read
    const Command query = queries.frameDetailsCommand(
        -1, sortIndex, namePattern, applicationPattern, componentPattern, findText());
    const bool showPassword = m_context.showsLicensePasswords();
    // The password column's header follows the same setting that decides whether LicenseFrameRows
    // packs passwords or only hints.
    model()->setHeader(
        ListColumns::licenseFrames().indexOf(FrameDetailColumn::Password, ListColumns::Form::PasswordOrHint),
        showPassword ? u"Password"_s : u"Password Hint"_s);
    setShowsSecrets(showPassword);
    fillList(
        query,
        [showPassword](const ResultSet& rows) {
            // The returned row filler shares the builder, which keeps it alive for as long as the
            // filler is used.
            auto builder = std::make_shared<ListRows::LicenseFrameRows>(rows, showPassword);
            return
                [builder](CheckableRowModel::Rows& batch) { batch.add(builder->packed(), builder->key()); };
        },
        u"License Frame"_s, u"No matching License Frame could be found..."_s);
}

// Exactly one row must be checked; none or several shows the matching message and returns nothing.
// The id is the Id column's text trimmed and turned into a number, and text that is not a number
// gives 0.
std::optional<qint32> LicenseFramesView::singleCheckedFrame(
    const QString& noneMessage, const QString& manyMessage)
{
    const QList<int> checked = model()->checkedRows();
    if (checked.size() != 1) {
        m_context.messenger.inform(AppInfo::AppTitle, checked.isEmpty() ? noneMessage : manyMessage);
        return std::nullopt;
    }
    return qint32(model()
                      ->row(checked.first())
                      .text(ListColumns::licenseFrames().indexOf(FrameDetailColumn::Id))
                      .trimmed()
                      .toInt());
}

void LicenseFramesView::deleteFrame()
{
    const std::optional<qint32> frame = singleCheckedFrame(u"Please select one License Frame to delete."_s,
        u"Please select only one License Frame to delete."_s);
    if (!frame)
        return;
    Messenger& messenger = m_context.messenger;
    if (!messenger.askYesNoDefaultNo(AppInfo::AppTitle,
            u"This action will delete the selected License Frame. Would you like to continue?"_s))
        return;
    // NotDeleted returns without a message, and Failed reports the problem. Any other result
    // counts as a deletion and refreshes the list.
    switch (DeleteStatements(*m_context.data, *m_context.history).DeleteLicenseFrame(*frame)) {
    case Result::NotDeleted:
        return;
    case Result::Failed:
        messenger.critical(
            AppInfo::AppTitle, u"There was a problem in deleting the selected License Frame."_s);
        return;
    default:
        messenger.inform(AppInfo::AppTitle, u"Selected License Frame was deleted successfully."_s);
        Search();
    }
}

void LicenseFramesView::addFrame()
{
    LicenseFrameEditor editor(m_context, LicenseFrameEditor::Add, m_softwareProductsOnly, this);
    editor.fillCombos();
    editor.chooseExistingPassword();
    editor.exec();
    if (editor.saved())
        Search();
}

void LicenseFramesView::editFrame()
{
    const std::optional<qint32> frame = singleCheckedFrame(
        u"Please select one License Frame to edit."_s, u"Please select only one License Frame to edit."_s);
    if (!frame)
        return;
    LicenseFrameEditor editor(m_context, LicenseFrameEditor::ViewEdit, m_softwareProductsOnly, this);
    // When load fails, nothing more is done and the list is not refreshed.
    if (!editor.load(*frame))
        return;
    editor.chooseExistingPassword();
    // Clearing saved() before exec means the Search after exec runs only if this session saved.
    editor.setSaved(false);
    editor.exec();
    if (editor.saved())
        Search();
}

void LicenseFramesView::showDetails(const QModelIndex& index)
{
    // Does nothing on an empty list or an invalid index, for example Enter pressed with no current
    // row.
    if (model()->rowCount() == 0 || !index.isValid())
        return;
    const qint32 frame = qint32(model()
                                    ->row(index.row())
                                    .text(ListColumns::licenseFrames().indexOf(FrameDetailColumn::Id))
                                    .trimmed()
                                    .toInt());
    LicenseFrameViewDialog::showFrameDetails(m_context, frame, this);
}
