#pragma once

#include "ui/common/StatusChangeDialog.h"

// frmChangeLicenseStatus: sets one License Status on every License Key record checked in the
// License Keys list and rewrites the "License Status" column of each row it changed, in place.
class ChangeLicenseStatusDialog : public StatusChangeDialog {
    Q_OBJECT

public:
    // Fills the list with every License Status.
    ChangeLicenseStatusDialog(
        AppContext& context, CheckableRowModel* keys, StatusUndo* undo, QWidget* parent);

protected:
    void rowsChanged(const std::vector<int>& rows, const QString& statusName) override;

private:
    CheckableRowModel* m_keys;
};
