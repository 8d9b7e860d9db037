/*
 * Specializes the shared status-change dialog for License Keys. The base receives this form's
 * object names, captions and messages. The constructor fills the choice list from the License
 * Status table, and after a change the base reports the changed rows so that their status column
 * can be rewritten in place.
 */
#include "ChangeLicenseStatusDialog.h"

#include "data/AppContext.h"
#include "data/DataAccess.h"
#include "data/ReadQueries.h"
#include "lists/CheckableRowModel.h"
#include "lists/ListColumns.h"

using namespace Qt::StringLiterals;

ChangeLicenseStatusDialog::ChangeLicenseStatusDialog(
    AppContext& context, CheckableRowModel* keys, StatusUndo* undo, QWidget* parent)
    : StatusChangeDialog(context, StatusKind::License,
        { u"frmChangeLicenseStatus"_s, u" Change License Status"_s, u"lblChangeLicenseStatusTop"_s,
            u"Select the License Status you want to change to:"_s, u"cmbLicenseStatusChange"_s,
            u"cmdChangeLicenseStatusOK"_s, u"cmdChangeLicenseStatusCancel"_s,
            u"Please select the License Status to change to continue."_s,
            u"Are you sure you want to change the License Status of selected License Keys?"_s,
            u"There was a problem in changing License Status of selected License Keys."_s,
            u"License Status of the selected License Keys was changed successfully."_s,
            u"There was a problem in changing License Status for selected License Keys."_s },
        keys, undo, parent)
    , m_keys(keys)
{
    // Without data access the list of statuses stays empty.
    if (!context.data)
        return;
    // Each entry is read from the License Status table, by its key column and its name column as
    // the schema names them.
    fillStatuses(ReadQueries(*context.data).GetLicenseStatuses(-1, QString()),
        context.schema.column(u'g', u"primary-key"_s), context.schema.column(u'g', u"license-status"_s));
    preselect(-1);
}

void ChangeLicenseStatusDialog::rowsChanged(const std::vector<int>& rows, const QString& statusName)
{
    // The column is found by its position in the License Keys column table, so the text lands in
    // the column the list shows.
    m_keys->setColumnText(
        rows, ListColumns::licenseKeys().indexOf(LicenseKeyColumn::LicenseStatus), statusName);
}
