/*
 * Edits one License Key record. The constructor builds the labelled fields, the tab order and the
 * frame and status choice lists. fillFrom or load reads the record by its key together with its
 * RecordVersion, fills the fields and keeps their texts and dates as a baseline. save validates
 * the entries and writes only the fields that differ from the record read, through GuardedSave
 * with a history entry. refreshListRow then rewrites the list row found by that key, and
 * bInitialLoad keeps the fill from setting bModified, which reject consults before closing.
 */
#include "LicenseKeyEditor.h"

#include "LicenseKeyRow.h"
#include "OptionalDateTimeEdit.h"
#include "core/AppInfo.h"
#include "core/Clock.h"
#include "core/Messenger.h"
#include "data/AppContext.h"
#include "data/DataAccess.h"
#include "data/GuardedSave.h"
#include "data/ReadQueries.h"
#include "data/Records.h"
#include "data/WriteStatements.h"
#include "lists/CheckableRowModel.h"
#include "lists/ListRows.h"
#include "ui/common/FieldTexts.h"
#include "ui/common/HistoryButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Each item's text is the name with one leading space, and its data is the id; later code trims
// the text and matches records by the data. The box is cleared first, so a refill never doubles
// its items.
void fillList(QComboBox* box, ResultSet rows, const QString& idColumn, const QString& nameColumn)
{
    box->clear();
    // A result set that did not open leaves the box empty instead of reading columns from it.
    if (!rows.isOpen())
        return;
    const int id = rows.columnIndex(idColumn);
    const int name = rows.columnIndex(nameColumn);
    while (rows.next())
        box->addItem(u" "_s + rows.text(name), rows.value(id));
}

} // namespace

LicenseKeyEditor::LicenseKeyEditor(AppContext& context, CheckableRowModel* keys, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_keys(keys)
{
    setObjectName(u"frmLicenseKeyEdit"_s);
    setWindowTitle(u" Edit License Key"_s);
    setModal(true);

    m_title = new QLabel(u"Edit License Key"_s, this);
    m_title->setObjectName(u"lblLicenseKeyEditTitle"_s);
    QFont font = m_title->font();
    font.setBold(true);
    // The title is bold at 1.2 times its font size, so a 10 point font becomes 12 points.
    font.setPointSizeF(font.pointSizeF() * 1.2);
    m_title->setFont(font);

    m_id = new QLineEdit(this);
    m_id->setObjectName(u"txtLicKeyAddLicKeyId"_s);
    // The id is shown but never edited. The save uses iLicenseKeyId, while the History button
    // reads this text.
    m_id->setReadOnly(true);
    // Order number and product id are selectable labels. The save sends them but clears them from
    // what is written.
    m_orderNumber = new QLabel(this);
    m_orderNumber->setObjectName(u"txtLicKeyAddOrdNum"_s);
    m_orderNumber->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_productId = new QLabel(this);
    m_productId->setObjectName(u"txtLicKeyAddProdId"_s);
    m_productId->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_frame = new QComboBox(this);
    m_frame->setObjectName(u"cmbLicKeyAddLicFrame"_s);
    m_status = new QComboBox(this);
    m_status->setObjectName(u"cmbLicKeyAddLicStatus"_s);
    m_diskSerialNumber = new QLineEdit(this);
    m_diskSerialNumber->setObjectName(u"txtLicKeyAddDsn"_s);
    m_key = new QLineEdit(this);
    m_key->setObjectName(u"txtLicKeyAddLicenseKey"_s);
    m_key->setMinimumWidth(320);
    // Each optional date picker is given the context clock's current time when it is built.
    const auto picker = [this](const QString& name, const QString& caption) {
        auto* edit = new OptionalDateTimeEdit(caption, m_context.clock.now(), this);
        edit->setObjectName(name);
        return edit;
    };
    m_dsnObtained = picker(u"dtpLicKeyAddDSNDate"_s, u"Date DSN Obtained"_s);
    m_keyGenerated = picker(u"dtpLicKeyAddKeyGenDate"_s, u"Date Key Generated"_s);
    m_keyUpdated = picker(u"dtpLicKeyAddKeyUpdDate"_s, u"Date Key Updated"_s);
    m_startDate = picker(u"dtpLicKeyAddLicStartDate"_s, u"License Start Date"_s);
    m_endDate = picker(u"dtpLicKeyAddLicEndDate"_s, u"License End Date"_s);
    m_save = new QPushButton(u"&Save Changes"_s, this);
    m_save->setObjectName(u"cmdLicKeyAddSave"_s);
    m_save->setDefault(true);
    m_close = new QPushButton(u"Close"_s, this);
    m_close->setObjectName(u"cmdLicKeyAddClose"_s);

    auto* grid = new QGridLayout;
    int line = 0;
    // Each field with the name the history records it under, whatever its caption reads.
    const auto row
        = [&](const QString& name, const QString& caption, QWidget* field, const QString& fieldName) {
              auto* label = new QLabel(caption, this);
              label->setObjectName(name);
              label->setBuddy(field);
              // The accessible name is the caption without its mnemonic and colon, so "License
              // &Key:" becomes "License Key".
              field->setAccessibleName(QString(caption).remove(u'&').remove(u':'));
              FieldTexts::describe(field, fieldName);
              grid->addWidget(label, line, 0);
              grid->addWidget(field, line, 1);
              ++line;
          };
    row(u"lblLicKeyAddLicKeyId"_s, u"License Key &Id:"_s, m_id, u"License Key Id"_s);
    row(u"lblLicKeyAddOrdNum"_s, u"Order Number:"_s, m_orderNumber, u"Order Number"_s);
    row(u"lblLicKeyAddProdId"_s, u"Product Id:"_s, m_productId, u"Product Id"_s);
    row(u"lblLicKeyAddLicFrame"_s, u"License &Frame:"_s, m_frame, u"License Frame"_s);
    row(u"lblLicKeyAddLicStatus"_s, u"License S&tatus:"_s, m_status, u"License Status"_s);
    row(u"lblLicKeyAddDsn"_s, u"&Disk Serial Number:"_s, m_diskSerialNumber, u"Disk Serial Number"_s);
    row(u"lblLicKeyAddLicenseKey"_s, u"License &Key:"_s, m_key, u"License Key"_s);
    row(u"lblLicKeyAddDSNDate"_s, u"Date DSN &Obtained:"_s, m_dsnObtained, u"Date DSN Obtained"_s);
    row(u"lblLicKeyAddKeyGenDate"_s, u"Date Key &Generated:"_s, m_keyGenerated, u"Date Key Generated"_s);
    row(u"lblLicKeyAddKeyUpdDate"_s, u"Date Key &Updated:"_s, m_keyUpdated, u"Date Key Updated"_s);
    row(u"lblLicKeyAddLicStartDate"_s, u"License Start D&ate:"_s, m_startDate, u"License Start Date"_s);
    row(u"lblLicKeyAddLicEndDate"_s, u"License &End Date:"_s, m_endDate, u"License End Date"_s);
    // Only the field column takes extra width.
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    // The id is passed as a function, not a value, so the button follows whichever record load
    // last put into the id field.
    buttons->addWidget(HistoryButton::create(
        u"cmdLicKeyAddHistory"_s, ChangeHistory::LicenseKeyTable, [this] { return m_id->text(); }, this));
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Along the layout, top to bottom; each date is its check box, then its editor.
    QList<QWidget*> chain { m_id, m_frame, m_status, m_diskSerialNumber, m_key };
    for (OptionalDateTimeEdit* date : { m_dsnObtained, m_keyGenerated, m_keyUpdated, m_startDate, m_endDate })
        chain << static_cast<QWidget*>(date->checkBox()) << static_cast<QWidget*>(date->editor());
    chain << m_save << m_close;
    // Each neighbouring pair is linked, so n widgets take n - 1 calls. The order and product
    // labels are not in the chain and take no focus stop.
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain.at(i - 1), chain.at(i));

    // Without data access both lists stay empty, so entryProblems reports a missing frame and
    // status on every save.
    if (m_context.data) {
        ReadQueries queries(*m_context.data);
        fillList(m_frame, queries.GetLicenseFrames(-1), m_context.schema.column(u'c', u"primary-key"_s),
            m_context.schema.column(u'c', u"license-frame-name"_s));
        fillList(m_status, queries.GetLicenseStatuses(-1, QString()),
            m_context.schema.column(u'g', u"primary-key"_s),
            m_context.schema.column(u'g', u"license-status"_s));
    }
    // Adding the first item to an empty combo box selects it. Resetting to -1 shows no choice
    // until load selects the record's own.
    m_frame->setCurrentIndex(-1);
    m_status->setCurrentIndex(-1);

    // Only the editable fields mark a change; the id, order and product cannot change.
    connect(m_diskSerialNumber, &QLineEdit::textChanged, this, &LicenseKeyEditor::markModified);
    connect(m_key, &QLineEdit::textChanged, this, &LicenseKeyEditor::markModified);
    connect(m_frame, &QComboBox::currentIndexChanged, this, &LicenseKeyEditor::markModified);
    connect(m_status, &QComboBox::currentIndexChanged, this, &LicenseKeyEditor::markModified);
    for (OptionalDateTimeEdit* date : { m_dsnObtained, m_keyGenerated, m_keyUpdated, m_startDate, m_endDate })
        connect(date, &OptionalDateTimeEdit::changed, this, &LicenseKeyEditor::markModified);
    connect(m_save, &QPushButton::clicked, this, &LicenseKeyEditor::save);
    connect(m_close, &QPushButton::clicked, this, &LicenseKeyEditor::reject);
}

// Changes made while load fills the fields are not counted as the user's.
void LicenseKeyEditor::markModified()
{
    if (!bInitialLoad)
        bModified = true;
}

bool LicenseKeyEditor::fillFrom(int row)
{
    // Out-of-range rows, and a missing list, are refused before the row's tag is read.
    if (!m_keys || row < 0 || row >= m_keys->rowCount())
        return false;
    // The row's tag holds the record key. It is read as a 64-bit number and narrowed to qint32.
    return load(qint32(m_keys->tag(row).toLongLong()));
}

QList<OptionalDateTimeEdit*> LicenseKeyEditor::dates() const
{
    return { m_dsnObtained, m_keyGenerated, m_keyUpdated, m_startDate, m_endDate };
}

bool LicenseKeyEditor::load(qint32 licenseKeyId)
{
    bModified = false;
    bInitialLoad = true;
    setWindowTitle(u" Edit License Key"_s);
    m_title->setText(u"Edit License Key"_s);
    iLicenseKeyId = licenseKeyId;

    std::optional<LicenseKeyRecord> record;
    if (m_context.data) {
        DbError error;
        // The version is read first, from table 'a' by primary key. GuardedSave later compares it
        // against the stored record to detect a change made by another desk.
        m_version = RecordVersion::read(
            *m_context.data, { u'a', { { u"primary-key"_s, Param::Int(licenseKeyId) } } }, &error);
        if (!m_version.isValid()) {
            m_context.data->reportFailure(u"The License Key could not be read."_s, error);
            return false;
        }
        ResultSet row = ReadQueries(*m_context.data).GetLicenseKeyById(licenseKeyId);
        // When no row comes back and the query did not fail, record stays empty and the not-found
        // message below is shown. The same happens when there is no data access at all.
        if (row.next())
            record = LicenseKeyRecord::fromRow(row);
        else if (row.failed())
            return false; // shown and logged by the query
    }
    if (!record) {
        m_context.messenger.critical(AppInfo::AppTitle,
            u"The License Key with License Key Id %1 could not be found: another user may have deleted it. Please search again."_s
                .arg(licenseKeyId));
        return false;
    }
    m_record = *record;

    m_id->setText(QString::number(m_record.id));
    m_orderNumber->setText(m_record.orderId);
    m_productId->setText(m_record.productId);
    m_diskSerialNumber->setText(m_record.diskSerialNumber);
    m_key->setText(m_record.licenseKey);
    // The item whose data equals the id is selected. An id of -1, or one matching no item, leaves
    // no selection: for example, a frame id of 7 that is absent from the list gives index -1, and
    // entryProblems then asks for a frame.
    const auto select = [](QComboBox* box, qint64 id) {
        int found = -1;
        for (int i = 0; id != -1 && i < box->count(); ++i) {
            if (box->itemData(i).toLongLong() == id) {
                found = i;
                break;
            }
        }
        box->setCurrentIndex(found);
    };
    select(m_status, m_record.statusId);
    select(m_frame, m_record.frameId);

    // The values are in dates() order, so index i pairs each value with its picker.
    const std::array<QDateTime, 5> values { m_record.dsnObtained, m_record.keyGenerated, m_record.keyUpdated,
        m_record.startDate, m_record.endDate };
    const QList<OptionalDateTimeEdit*> pickers = dates();
    for (int i = 0; i < pickers.size(); ++i) {
        pickers.at(i)->setDateTime(values[size_t(i)]);
        // What the picker reports after being set is kept, not the record's own value. This way
        // save compares the picker with itself, and an untouched date matches exactly.
        m_shownDates[size_t(i)] = pickers.at(i)->dateTime();
    }
    // The flag is cleared before the baseline is taken, so the texts read next are the filled
    // state that the history compares against.
    bInitialLoad = false;
    m_shownTexts = FieldTexts::read(this);
    m_diskSerialNumber->setFocus();
    return true;
}

// Only the length and the position of the first dash are checked, not the characters. "C5212342"
// passes as 8 characters without a dash, and "C521-2342" passes as 9 with the dash at index 4.
// "C52-12342" fails because its dash is at index 3.
QString LicenseKeyEditor::diskSerialNumberProblem(const QString& diskSerialNumber)
{
    if (diskSerialNumber.isEmpty())
        return u"Enter appropriate Disk Serial Number."_s;
    const qsizetype dash = diskSerialNumber.indexOf(u'-');
    const bool plain = diskSerialNumber.size() == 8 && dash < 0;
    const bool dashed = diskSerialNumber.size() == 9 && dash == 4;
    if (plain || dashed)
        return {};
    return u"Enter appropriate Disk Serial Number, e.g. C521-2342 or C5212342."_s;
}

// All problems are gathered in frame, serial number, status order, so one message lists every one
// of them.
QStringList LicenseKeyEditor::entryProblems() const
{
    QStringList problems;
    if (m_frame->currentIndex() < 0)
        problems << u"Select a License Frame for the License Key."_s;
    const QString dsnProblem = diskSerialNumberProblem(m_diskSerialNumber->text());
    if (!dsnProblem.isEmpty())
        problems << dsnProblem;
    if (m_status->currentIndex() < 0)
        problems << u"Select a License Status for the License Key."_s;
    return problems;
}

// The user confirms before the entries are validated. An empty License Key gets its own question,
// since an empty key is a value that can be saved.
void LicenseKeyEditor::save()
{
    Messenger& messenger = m_context.messenger;
    const QString key = m_key->text();
    if (!messenger.askYesNo(AppInfo::AppTitle,
            key.isEmpty() ? u"Are you sure you want to save the null value for the License Key?"_s
                          : u"Are you sure you want to save changes made to the License Key?"_s,
            Messenger::Icon::None))
        return;
    const QStringList problems = entryProblems();
    if (!problems.isEmpty()) {
        messenger.inform(AppInfo::AppTitle, problems.join(u'\n'));
        return;
    }

    // update holds every field's current value; refreshListRow uses it to build the list row.
    LicenseKeyUpdate update;
    update.id = iLicenseKeyId;
    update.licenseKey = key;
    update.frameId = qint32(m_frame->currentData().toLongLong());
    update.statusId = qint16(m_status->currentData().toInt());
    update.orderId = m_orderNumber->text();
    update.productId = m_productId->text();
    update.diskSerialNumber = m_diskSerialNumber->text();
    update.dsnObtained = m_dsnObtained->dateTime();
    update.keyGenerated = m_keyGenerated->dateTime();
    update.keyUpdated = m_keyUpdated->dateTime();
    update.startDate = m_startDate->dateTime();
    update.endDate = m_endDate->dateTime();
    // A date the user did not touch keeps the value the database holds, to the millisecond.
    const LicenseKeyUpdate::DateField fields[]
        = { LicenseKeyUpdate::DsnObtained, LicenseKeyUpdate::KeyGenerated, LicenseKeyUpdate::KeyUpdated,
              LicenseKeyUpdate::StartDate, LicenseKeyUpdate::EndDate };
    const QList<OptionalDateTimeEdit*> pickers = dates();
    // leaveDates collects a flag for each date the user left alone. refreshListRow reads it as bit
    // 1 << i for the i-th date in dates() order, so fields must stay in that order.
    for (int i = 0; i < pickers.size(); ++i) {
        if (pickers.at(i)->dateTime() == m_shownDates[size_t(i)])
            update.leaveDates |= fields[i];
    }
    // Without data access nothing is attempted, and the user is told the save failed.
    if (!m_context.data) {
        messenger.inform(AppInfo::AppTitle, u"The License Key could not be saved successfully."_s);
        return;
    }
    // Only what the user changed is written; the rest keeps the form it is stored in. The order
    // and product are shown, never edited.
    LicenseKeyUpdate written = update;
    // The License Key uses a separate keep flag because an empty key is itself a value the user
    // may save. A frame or status of -1, or an empty serial number (which validation never
    // allows), instead marks a field as unchanged.
    written.keepLicenseKey = update.licenseKey == m_record.licenseKey;
    if (update.frameId == m_record.frameId)
        written.frameId = -1;
    if (update.statusId == m_record.statusId)
        written.statusId = -1;
    if (update.diskSerialNumber == m_record.diskSerialNumber)
        written.diskSerialNumber.clear();
    written.orderId.clear();
    written.productId.clear();
    DataAccess& access = *m_context.data;
    // A frame newly chosen must still be there when the key is saved to point at it.
    QList<SaveReference> references;
    // A reference is checked only for a newly chosen frame; its message names the frame as the
    // list shows it, trimmed.
    if (written.frameId != -1)
        references.append({ { u'c', { { u"primary-key"_s, Param::Int(written.frameId) } } },
            u"The License Frame \"%1\""_s.arg(m_frame->currentText().trimmed()) });
    // GuardedSave checks the version and the references, runs the write, and records the history
    // entry built by the second function. Its outcome decides what happens to the window and the
    // list row.
    switch (GuardedSave(access, *m_context.history)
                .run(
                    { m_version }, u"License Key %1"_s.arg(update.id),
                    [&] { return WriteStatements(access).SaveLicenseKey(written) == Result::Succeeded; },
                    [&] {
                        // The history lists the fields whose text differs from the baseline taken
                        // at load.
                        const QList<FieldChange> changed
                            = FieldTexts::changes(m_shownTexts, FieldTexts::read(this));
                        return QList<HistoryEntry> { { ChangeKind::Edit, ChangeHistory::LicenseKeyTable,
                            QString::number(update.id), changed } };
                    },
                    references)) {
    // The row is refreshed after accept so that it shows the record as now stored.
    case GuardedSave::Saved:
        messenger.inform(AppInfo::AppTitle, u"All the changes to the License Key were saved successfully."_s);
        accept();
        refreshListRow(update);
        return;
    // With wasSaved false the row is refreshed only from the database, never from the unsaved
    // entries. If the reload fails, the dialog closes without asking about changes.
    case GuardedSave::Changed:
        // The record as another desk left it, in the window and in its list row.
        refreshListRow(update, false);
        if (!load(update.id))
            done(QDialog::Rejected);
        return;
    // done bypasses reject, so the unsaved-changes question is not asked for a record that is
    // gone.
    case GuardedSave::Deleted:
        done(QDialog::Rejected);
        return;
    case GuardedSave::Refused: // the user was told which frame is gone, and chooses again
        return;
    // Nothing is closed, so the user keeps the entries and may try again.
    case GuardedSave::Failed:
        messenger.inform(AppInfo::AppTitle, u"The License Key could not be saved successfully."_s);
        return;
    }
}

void LicenseKeyEditor::refreshListRow(const LicenseKeyUpdate& update, bool wasSaved)
{
    if (!m_keys)
        return;
    // The row shows the record as the database now holds it, in the list's own forms. The row is
    // found by its key after the read: a sort may have moved it since the editor opened, and one
    // may land while the read waits (a statement's wait delivers queued results).
    ResultSet saved = ReadQueries(*m_context.data).GetLicenseKeyById(update.id);
    // An unread result still goes on to the row lookup; the fallback below then decides what the
    // row shows.
    const bool read = saved.next();
    const int row = m_keys->rowOfKey(update.id);
    // A row no longer in the list is left alone.
    if (row < 0)
        return;
    // When the stored record was read, its packed row replaces the list row whole, in the list's
    // own forms.
    if (read) {
        ListRows::LicenseKeyRows builder(saved);
        m_keys->setRowPacked(row, builder.packed());
        return;
    }
    // After a Changed outcome nothing was written, so the entries must not reach the row.
    if (!wasSaved)
        return;
    // The record could not be read again: the row shows what was saved, in the list's own forms.
    const ListColumns::Table& columns = ListColumns::licenseKeys();
    QStringList texts = m_keys->row(row).texts();
    // The texts are padded to the column count, so every column index found below can be written.
    while (texts.size() < columns.size())
        texts << QString();
    // A column the list does not show has index -1 and is skipped.
    const auto set = [&](int source, const QString& text, ListColumns::Form form = ListColumns::Form::Cell) {
        const int column = columns.indexOf(source, form);
        if (column >= 0)
            texts[column] = text;
    };
    // An untouched date shows what it held at load, since the database kept its own value. For
    // example, with bit 2 set, Date Key Updated shows m_shownDates[2].
    const auto date = [&update, this](int index, const QDateTime& value) {
        return (update.leaveDates & (1 << index)) ? LicenseKeyRow::dateText(m_shownDates[size_t(index)])
                                                  : LicenseKeyRow::dateText(value);
    };
    using namespace LicenseKeyColumn;
    set(FrameId, QString::number(update.frameId));
    set(FrameName, m_frame->currentText().trimmed());
    set(LicenseStatus, m_status->currentText().trimmed());
    set(DiskSerialNumber, update.diskSerialNumber);
    set(LicenseKey, update.licenseKey);
    set(LicenseKey, update.licenseKey.isEmpty() ? QString() : QString::number(update.licenseKey.size()),
        ListColumns::Form::Length);
    set(DateDsnObtained, date(0, update.dsnObtained));
    set(DateKeyGenerated, date(1, update.keyGenerated));
    set(DateKeyUpdated, date(2, update.keyUpdated));
    set(StartDate, date(3, update.startDate));
    set(EndDate, date(4, update.endDate));
    // The whole row is replaced at once with the merged texts.
    m_keys->setRowTexts(row, texts);
}

void LicenseKeyEditor::reject()
{
    // The question is asked only after a change, and its default answer is No, so pressing Enter
    // keeps the dialog open.
    if (bModified
        && !m_context.messenger.askYesNoDefaultNo(AppInfo::AppTitle,
            u"Are you sure you want to close this form without saving changes?"_s, Messenger::Icon::None))
        return;
    QDialog::reject();
}
