/*
 * Shows one License Key record read-only, with a printout and its change history. Each field is a
 * caption plus either a selectable label or a read-only line edit, and caption and value pairs are
 * collected for the print. Tab order runs through the line edits, then History, Print and Close.
 * Print previews a record document stamped with the clock's current time.
 */
#include "LicenseKeyViewer.h"

#include "core/Clock.h"

#include "LicenseKeyRow.h"
#include "data/ChangeHistory.h"
#include "data/LicenseKeyRecord.h"
#include "ui/common/HistoryButton.h"
#include "ui/common/ListPrint.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The clock is captured by reference in the Print handler, so it must outlive the dialog.
LicenseKeyViewer::LicenseKeyViewer(const LicenseKeyRecord& record, const Clock& clock, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"frmLicenseKeyView"_s);
    setWindowTitle(u" View License Key"_s);
    setModal(true);

    auto* title = new QLabel(u"License Key:"_s, this);
    title->setObjectName(u"lblLicenseKeyEditTitle"_s);
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    title->setFont(font);

    auto* grid = new QGridLayout;
    int line = 0;
    QList<QWidget*> chain;
    QList<std::pair<QString, QString>> fields; // for the printout
    // Dates with their four-digit year, so that no century is left to guess.
    const auto date = [](const QDateTime& value) { return LicenseKeyRow::fullDateText(value); };
    // asLabel picks a selectable label, which stays out of the tab chain, or a read-only line
    // edit, which joins it.
    const auto row = [&](const QString& labelName, const QString& caption, const QString& name,
                         const QString& value, bool asLabel) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(labelName);
        QWidget* field;
        if (asLabel) {
            auto* l = new QLabel(value, this);
            l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            field = l;
        } else {
            auto* box = new QLineEdit(value, this);
            box->setReadOnly(true);
            // The cursor starts at 0, so a long value shows its beginning.
            box->setCursorPosition(0);
            field = box;
            chain << box;
        }
        field->setObjectName(name);
        field->setAccessibleName(QString(caption).remove(u'&').remove(u':'));
        // The printout pairs each value with the accessible name, the caption without "&" and ":".
        fields.append({ field->accessibleName(), value });
        label->setBuddy(field);
        grid->addWidget(label, line, 0);
        grid->addWidget(field, line, 1);
        ++line;
    };
    row(u"lblLicKeyAddLicKeyId"_s, u"License Key &Id:"_s, u"txtLicKeyAddLicKeyId"_s,
        QString::number(record.id), false);
    // Order number and product id are labels, so Tab skips them.
    row(u"lblLicKeyAddOrdNum"_s, u"Order Number:"_s, u"txtLicKeyAddOrdNum"_s, record.orderId, true);
    row(u"lblLicKeyAddProdId"_s, u"Product Id:"_s, u"txtLicKeyAddProdId"_s, record.productId, true);
    // Frame and status names are shown trimmed of surrounding blanks.
    row(u"lblLicKeyAddLicFrame"_s, u"License &Frame:"_s, u"txtLicKeyAddLicFrame"_s,
        record.frameName.trimmed(), false);
    row(u"lblLicKeyAddLicStatus"_s, u"License S&tatus:"_s, u"txtLicKeyAddLicStatus"_s,
        record.statusName.trimmed(), false);
    row(u"lblLicKeyAddDsn"_s, u"&Disk Serial Number:"_s, u"txtLicKeyAddDsn"_s, record.diskSerialNumber,
        false);
    row(u"lblLicKeyAddLicenseKey"_s, u"License &Key:"_s, u"txtLicKeyAddLicenseKey"_s, record.licenseKey,
        false);
    row(u"lblLicKeyAddDSNDate"_s, u"Date DSN &Obtained:"_s, u"txtLicKeyAddDSNDate"_s,
        date(record.dsnObtained), false);
    row(u"lblLicKeyAddKeyGenDate"_s, u"Date Key &Generated:"_s, u"txtLicKeyAddKeyGenDate"_s,
        date(record.keyGenerated), false);
    row(u"lblLicKeyAddKeyUpdDate"_s, u"Date Key &Updated:"_s, u"txtLicKeyAddKeyUpdDate"_s,
        date(record.keyUpdated), false);
    row(u"lblLicKeyAddLicStartDate"_s, u"License Start D&ate:"_s, u"txtLicKeyAddLicStartDate"_s,
        date(record.startDate), false);
    row(u"lblLicKeyAddLicEndDate"_s, u"License &End Date:"_s, u"txtLicKeyAddLicEndDate"_s,
        date(record.endDate), false);
    grid->setColumnStretch(1, 1);

    auto* close = new QPushButton(u"Close"_s, this);
    close->setObjectName(u"cmdLicKeyAddClose"_s);
    close->setDefault(true);
    // Close is the default button, so Enter closes the view.
    close->setAutoDefault(true);
    chain << close;
    auto* print = new QPushButton(u"&Print..."_s, this);
    print->setObjectName(u"cmdLicKeyAddPrint"_s);
    // Print is not auto-default, so focusing it does not take Enter away from Close.
    print->setAutoDefault(false);
    // Insertion puts Print before Close: [edits..., Close] becomes [edits..., Print, Close].
    chain.insert(chain.size() - 1, print);
    const QString printTitle = u"License Key %1"_s.arg(record.id);
    // fields and printTitle are copied into the handler, so the printout keeps the values shown at
    // construction.
    connect(print, &QPushButton::clicked, this, [this, fields, printTitle, &clock] {
        ListPrint::preview(
            ListPrint::recordDocument(printTitle, fields, nullptr, clock.now()), printTitle, this, false);
    });
    auto* buttons = new QHBoxLayout;
    // The id is captured as text by value, so the History button always refers to this record.
    const QString id = QString::number(record.id);
    QPushButton* history = HistoryButton::create(
        u"cmdLicKeyViewHistory"_s, ChangeHistory::LicenseKeyTable, [id] { return id; }, this);
    // Inserting at size - 2 gives [edits..., History, Print, Close], matching the buttons from
    // left to right.
    chain.insert(chain.size() - 2, history);
    buttons->addWidget(history);
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setMinimumWidth(460);
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain.at(i - 1), chain.at(i));
    // Close accepts rather than rejects; nothing here can be changed.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Focus starts on Close, not on the first field.
    close->setFocus();
}
