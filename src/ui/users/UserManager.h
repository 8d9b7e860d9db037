#pragma once

#include <QDialog>

class AppContext;
class CheckableRowModel;
class FlatListView;

// frmUserManager: lists the desktop users and adds, edits and deletes them.
class UserManager : public QDialog {
    Q_OBJECT

public:
    explicit UserManager(AppContext& context, QWidget* parent = nullptr);

    void RefreshUserList();
    CheckableRowModel* model() const { return m_model; }

private:
    void addUser();
    void editUser();
    void deleteUsers();

    AppContext& m_context;
    CheckableRowModel* m_model;
    FlatListView* m_list;
};
