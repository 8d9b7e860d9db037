/*
 * A dialog that lists users in a checkable three-column model and adds, edits and deletes them.
 * RefreshUserList reads every user through ReadQueries and stores each row's primary key as the
 * row's tag. The edit and delete actions read that tag back to name the user they act on. Add and
 * edit open a UserEditor, and delete runs DeleteStatements over the checked rows. Each action ends
 * by calling RefreshUserList, so the list always shows the database as it is after the action, not
 * what the action expected.
 */
#include "UserManager.h"

#include "UserEditor.h"
#include "core/AppInfo.h"
#include "core/Messenger.h"
#include "data/AppContext.h"
#include "data/DataAccess.h"
#include "data/DeleteStatements.h"
#include "data/ReadQueries.h"
#include "data/SignIn.h"
#include "lists/CheckableRowModel.h"
#include "ui/common/DialogWidth.h"
#include "ui/common/FlatListView.h"
#include "ui/common/ListExport.h"
#include "ui/common/NamedButton.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

UserManager::UserManager(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
{
    setObjectName(u"frmUserManager"_s);
    setWindowTitle(u"Tessaly Desktop User Manager"_s);
    resize(560, 380);

    auto* title = new QLabel(u"Tessaly Desktop User Manager:"_s, this);
    title->setObjectName(u"lblUserManagerTitle"_s);
    // Each row's tag holds the user's primary key, which editUser and deleteUsers convert back
    // into the id they pass on.
    m_model = new CheckableRowModel({ u"Username"_s, u"First Name"_s, u"Last Name"_s }, this);
    m_list = new FlatListView(this);
    m_list->setObjectName(u"lvUserManager"_s);
    m_list->setAccessibleName(u"Tessaly Desktop User Manager"_s);
    m_list->setModel(m_model);
    // The list's context menu gains an export entry that reports through the messenger and uses
    // the stored preferences.
    ListExport::addToContextMenu(m_list, m_context.messenger, &m_context.preferences);
    title->setBuddy(m_list);

    // The lambda fixes the dialog as namedButton's last argument, so the four buttons below differ
    // only by object name and caption.
    const auto button
        = [this](const QString& name, const QString& caption) { return namedButton(name, caption, this); };
    QPushButton* add = button(u"cmdAddUser"_s, u"Add a User"_s);
    QPushButton* edit = button(u"cmdEditUser"_s, u"Edit Selected User"_s);
    QPushButton* remove = button(u"cmdDeleteUser"_s, u"Delete Selected User(s)"_s);
    QPushButton* close = button(u"cmdClose"_s, u"Close"_s);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    DialogWidth::fitTitle(this);

    connect(add, &QPushButton::clicked, this, &UserManager::addUser);
    connect(edit, &QPushButton::clicked, this, &UserManager::editUser);
    connect(remove, &QPushButton::clicked, this, &UserManager::deleteUsers);
    // Close maps to reject, as does closing the window, so exec() returns Rejected however the
    // dialog is left.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The list is filled once before the dialog is shown; after that each action calls
    // RefreshUserList itself.
    RefreshUserList();
}

void UserManager::RefreshUserList()
{
    const SchemaMap& schema = m_context.schema;
    // The real column names come from the schema map, and the same names index the result set in
    // the loop below.
    const QString key = schema.column(u'l', u"primary-key"_s);
    const QString name = schema.column(u'l', u"username"_s);
    const QString first = schema.column(u'l', u"first-name"_s);
    const QString last = schema.column(u'l', u"last-name"_s);
    ResultSet users = ReadQueries(*m_context.data).GetUsers();
    CheckableRowModel::Rows rows;
    while (users.next()) {
        const QVariant id = users.value(key);
        // A row whose key is NULL or empty text is skipped, since without a key edit and delete
        // would have no id to pass on.
        if (!id.isValid() || users.text(key).isEmpty())
            continue;
        rows.push_back(
            CheckableRowModel::Row::make({ users.text(name), users.text(first), users.text(last) }, id));
    }
    // A read that failed (shown and logged) lists nobody rather than some of the users.
    if (users.failed())
        rows.clear();
    // setRows replaces every row, so check marks from before the refresh are dropped.
    m_model->setRows(std::move(rows));
    // Names such as "License Administrator" show whole.
    m_list->header()->resizeSections(QHeaderView::ResizeToContents);
    // The view scrolls to the last row only when there is one; with no rows, index(-1, 0) would be
    // invalid.
    if (m_model->rowCount() > 0)
        m_list->scrollTo(m_model->index(m_model->rowCount() - 1, 0));
}

void UserManager::addUser()
{
    UserEditor editor(m_context, UserEditor::Form::Add, this);
    if (editor.exec() == QDialog::Accepted)
        RefreshUserList();
}

void UserManager::editUser()
{
    // The action works on checked rows, not on the view's selection.
    const QList<int> checked = m_model->checkedRows();
    // Exactly one checked row is needed; none and two or more get different messages.
    if (checked.size() != 1) {
        m_context.messenger.inform(AppInfo::AppTitle,
            checked.isEmpty() ? u"Please select one user to edit."_s
                              : u"Please select only one user to edit."_s);
        return;
    }
    const CheckableRowModel::Row& row = m_model->row(checked.first());
    UserEditor editor(m_context, UserEditor::Form::Edit, this);
    // The user as the database holds it now, not the list's texts.
    if (!editor.loadUser(qint32(row.tag.toLongLong()))) {
        RefreshUserList();
        return;
    }
    editor.exec();
    // Saved, or found changed or deleted by another desk: the list shows it as it is now.
    RefreshUserList();
}

void UserManager::deleteUsers()
{
    Messenger& messenger = m_context.messenger;
    const QList<int> checked = m_model->checkedRows();
    // The administrator check runs before the empty-list check and before the question, so one
    // checked administrator row cancels the whole delete and removes nobody. The check matches the
    // username text in column 0.
    for (int row : checked) {
        if (SignIn::isAdministrator(m_model->row(row).text(0))) {
            messenger.inform(AppInfo::AppTitle,
                u"You can not delete License Administrator. Please uncheck License Administrator before continuing this operation."_s);
            return;
        }
    }
    if (checked.isEmpty()) {
        messenger.inform(AppInfo::AppTitle, u"Please select one or more users to delete."_s);
        return;
    }
    // The question defaults to No, so pressing Enter keeps the users.
    if (!messenger.askYesNoDefaultNo(AppInfo::AppTitle,
            u"This action will delete all the selected users. Would you like to continue?"_s))
        return;

    DeleteStatements deletes(*m_context.data, *m_context.history);
    bool failed = false;
    // Every checked user is tried even after a failure, because failed only records that one
    // occurred. For example, with three users checked and the second failing, the first and third
    // are removed and the critical message is shown.
    for (int row : checked) {
        if (deletes.DeleteUser(qint32(m_model->row(row).tag.toLongLong())) != Result::Succeeded)
            failed = true;
    }
    if (failed)
        messenger.critical(AppInfo::AppTitle, u"There was a problem in deleting the selected users."_s);
    else
        messenger.inform(AppInfo::AppTitle, u"Selected users were deleted successfully."_s);
    // Also after a failure: the list shows the users who are really left.
    RefreshUserList();
}
