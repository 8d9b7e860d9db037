/*
 * A dialog that lists products with tick boxes and saves which of them belong to one License
 * Frame. setFrame picks the mode; only mode 1 keeps the frame id, and save and hasChanges do
 * nothing in any other mode. Each listing starts with the frame's own products, tagged with Marker
 * and ticked, then adds the products that match the chosen filter. The version of each listed
 * product is kept, so a save writes only products that still hold what was listed. A row whose
 * tick differs from its tag is a pending change: a ticked untagged row is to be associated, an
 * unticked tagged row dissociated.
 */
#include "ProductsDialog.h"

#include "core/AppInfo.h"
#include "core/Messenger.h"
#include "data/AppContext.h"
#include "data/ChangeHistory.h"
#include "data/DataAccess.h"
#include "data/GuardedSave.h"
#include "data/ReadQueries.h"
#include "data/WriteStatements.h"
#include "lists/CheckableRowModel.h"
#include "ui/common/FlatListView.h"
#include "ui/common/LabelLinks.h"
#include "ui/common/NamedButton.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The tag that marks a row as already associated with this frame; rows from a search carry an
// empty tag instead.
const QString ProductsDialog::Marker = u"Checked"_s;

namespace {
// Columns of lvProducts.
enum : int { IdText, NameText, FrameNameText, SoftwareText, DescriptionText };

QString softwareText(const QString& stored)
{
    // Only a stored "1" reads "Yes"; any other text, an empty one included, reads "No".
    return stored == u"1" ? u"Yes"_s : u"No"_s;
}
} // namespace

// The preference is held by reference, so the caller's variable must outlive the dialog. It is
// written at each listing, on reject and when the dialog finishes.
ProductsDialog::ProductsDialog(AppContext& context, qint16& softwareOnlyPreference, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_softwareOnlyPreference(softwareOnlyPreference)
{
    setObjectName(u"frmProducts"_s);
    setWindowTitle(u" Add/Edit Associated Products"_s);
    const auto option = [this](const QString& name, const QString& caption) {
        auto* button = new QRadioButton(caption, this);
        button->setObjectName(name);
        return button;
    };
    const auto box = [this](const QString& name, const QString& accessibleName) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setAccessibleName(accessibleName);
        return edit;
    };
    const auto button = [this](const QString& name, const QString& caption) {
        return namedButton(name, caption, this, false);
    };

    auto* title = new QLabel(u"Associate Products with License Frame"_s, this);
    title->setObjectName(u"lblProductsTitle"_s);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    m_byId = option(u"optProductsProdId"_s, u"By Product Id"_s);
    auto* equalTo = new QLabel(u"="_s, this);
    equalTo->setObjectName(u"lblProductsProdIdEqualTo"_s);
    m_id = box(u"txtProductsProdId"_s, u"Product Id"_s);
    m_byName = option(u"optProductsProdName"_s, u"By Product Name"_s);
    m_name = box(u"txtProductsProdName"_s, u"Product Name"_s);
    m_byDescription = option(u"optProductsProdDesc"_s, u"By Product Description"_s);
    m_description = box(u"txtProductsProdDesc"_s, u"Product Description"_s);
    m_all = option(u"optProductsAll"_s, u"All Products"_s);
    // All Products is the starting choice; checkFilter treats it as no filter and leaves searchBy
    // at 0.
    m_all->setChecked(true);
    m_softwareOnly = new QCheckBox(u"List software products only"_s, this);
    m_softwareOnly->setObjectName(u"chkProductsSoftware"_s);
    QPushButton* loadFree = button(u"cmdProductsLoad"_s, u"Load not associated matching Products only"_s);
    QPushButton* loadAll = button(u"cmdProductsAllLoad"_s, u"Load all matching Products"_s);

    m_model = new CheckableRowModel({ u"Product Id"_s, u"Product Name"_s, u"License Frame Name"_s,
                                        u"Software"_s, u"Product Description"_s },
        this);
    m_list = new FlatListView(this);
    m_list->setObjectName(u"lvProducts"_s);
    m_list->setAccessibleName(u"Products"_s);
    title->setBuddy(m_list); // the window's title names its list
    m_list->setAlternatingRowColors(true);
    m_list->setModel(m_model);
    m_list->setMinimumSize(640, 220);
    m_list->header()->setDefaultSectionSize(120);

    QPushButton* save = button(u"cmdProductsSave"_s, u"Save Changes"_s);
    m_discard = button(u"cmdProductsDiscard"_s, u"Discard Changes"_s);
    m_discard->setEnabled(false);
    QPushButton* close = button(u"cmdProductsCancel"_s, u"Close"_s);

    auto* listBy = new QGroupBox(u"List"_s, this);
    listBy->setObjectName(u"frameProductsListBy"_s);
    auto* filters = new QGridLayout(listBy);
    // Each option's caption names the box it fills in.
    const auto captioned = [this](QRadioButton* choice, QLineEdit* filled) {
        return LabelLinks::optionRow(
            choice, new LabelLinks::OptionCaption(choice->text(), choice, filled, this));
    };
    filters->addLayout(captioned(m_byId, m_id), 0, 0);
    filters->addWidget(equalTo, 0, 1);
    filters->addWidget(m_id, 0, 2);
    filters->addLayout(captioned(m_byName, m_name), 1, 0);
    filters->addWidget(m_name, 1, 2);
    filters->addLayout(captioned(m_byDescription, m_description), 2, 0);
    filters->addWidget(m_description, 2, 2);
    filters->addWidget(m_all, 3, 0);
    filters->setColumnStretch(2, 1);
    auto* loads = new QHBoxLayout;
    loads->addWidget(m_softwareOnly);
    loads->addStretch();
    loads->addWidget(loadFree);
    loads->addWidget(loadAll);
    auto* commands = new QHBoxLayout;
    commands->addStretch();
    commands->addWidget(save);
    commands->addWidget(m_discard);
    commands->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(listBy);
    layout->addLayout(loads);
    layout->addWidget(m_list, 1);
    layout->addLayout(commands);

    // Tab order follows the screen order. Each pair of neighbours is linked, e.g. i = 1 links
    // m_byId to m_id.
    QWidget* chain[] = { m_byId, m_id, m_byName, m_name, m_byDescription, m_description, m_all,
        m_softwareOnly, loadFree, loadAll, m_list, save, m_discard, close };
    for (size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);

    // textEdited fires only when the user types, not on setText, so only typing in a box selects
    // its option.
    connect(m_id, &QLineEdit::textEdited, this, [this] { m_byId->setChecked(true); });
    connect(m_name, &QLineEdit::textEdited, this, [this] { m_byName->setChecked(true); });
    connect(m_description, &QLineEdit::textEdited, this, [this] { m_byDescription->setChecked(true); });
    connect(loadFree, &QPushButton::clicked, this, [this] { load(false); });
    connect(loadAll, &QPushButton::clicked, this, [this] { load(true); });
    // Only changes to a tick enable Discard; other changes to the model do not.
    connect(m_model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
            if (roles.contains(Qt::CheckStateRole))
                m_discard->setEnabled(true);
        });
    connect(save, &QPushButton::clicked, this, &ProductsDialog::save);
    connect(m_discard, &QPushButton::clicked, this, &ProductsDialog::discard);
    connect(close, &QPushButton::clicked, this, &ProductsDialog::closeDialog);
    // However the dialog closes, the software-only choice is kept.
    connect(this, &QDialog::finished, this,
        [this] { m_softwareOnlyPreference = m_softwareOnly->isChecked() ? 1 : 0; });
}

void ProductsDialog::setFrame(qint16 mode, qint32 frameId)
{
    m_mode = mode;
    // Example: setFrame(1, 42) keeps 42, while setFrame(0, 42) stores -1, and then no own products
    // load and nothing can be saved.
    m_frameId = mode == 1 ? frameId : -1;
}

void ProductsDialog::setDiscardEnabled(bool enabled)
{
    m_discard->setEnabled(enabled);
}

void ProductsDialog::rememberVersion(const QString& productId)
{
    // Read when a product is listed, so the check at save time compares against the state the user
    // saw.
    m_productVersions.insert(productId,
        RecordVersion::read(
            *m_context.data, { u'k', { { u"primary-key"_s, Param::Int(productId.toInt()) } } }));
}

bool ProductsDialog::isMarked(int row) const
{
    return m_model->row(row).tag.toString() == Marker;
}

void ProductsDialog::loadOwnProducts()
{
    if (m_mode != 1)
        return;
    ResultSet products = ReadQueries(*m_context.data).GetFrameProducts(m_frameId);
    if (!products.isOpen())
        return;
    CheckableRowModel::Rows rows;
    // The rows already present are copied first because setRows replaces the whole list; load
    // clears the model before the call, so there are none then.
    for (int i = 0; i < m_model->rowCount(); ++i)
        rows.push_back(m_model->row(i));
    using namespace FrameProductColumn;
    while (products.next()) {
        rememberVersion(products.text(Id));
        CheckableRowModel::Row row = CheckableRowModel::Row::make(
            { products.text(Id), products.text(Name), products.text(FrameName),
                softwareText(products.text(SoftwareFlag)), products.text(Description) },
            Marker);
        // Own products start ticked, so unticking a tagged row later counts as a dissociation.
        row.checked = true;
        rows.push_back(std::move(row));
    }
    m_model->setRows(std::move(rows));
    m_list->header()->resizeSections(QHeaderView::ResizeToContents);
}

QString ProductsDialog::checkFilter(
    qint16& searchBy, QString& productId, QString& name, QString& description) const
{
    // searchBy stays 0 for All Products. Only the output that belongs to the chosen option is
    // filled.
    searchBy = 0;
    if (m_byId->isChecked()) {
        bool numeric = false;
        productId = m_id->text().trimmed();
        // toInt is used only as a test: "12" passes, while "12a" or an empty box fails. productId
        // keeps the trimmed text.
        productId.toInt(&numeric);
        if (!numeric)
            return u"Enter a numeric value for Product Id."_s;
        searchBy = ReadQueries::ByProductId;
    } else if (m_byName->isChecked()) {
        // An empty pattern is refused, so a name search always has something to match.
        name = likePattern(m_name->text());
        if (name.isEmpty())
            return u"Enter a value for Product Name."_s;
        searchBy = ReadQueries::ByProductName;
    } else if (m_byDescription->isChecked()) {
        description = likePattern(m_description->text());
        if (description.isEmpty())
            return u"Enter a value for Product Description."_s;
        searchBy = ReadQueries::ByDescription;
    }
    return {};
}

void ProductsDialog::load(bool alsoOtherFrames)
{
    // Each load rebuilds the list, so ticks not yet saved are dropped. The frame's own products
    // are still listed even when the filter check below fails.
    m_model->clear();
    loadOwnProducts();
    qint16 searchBy = 0;
    QString productId, name, description;
    const QString failure = checkFilter(searchBy, productId, name, description);
    if (!failure.isEmpty()) {
        m_context.messenger.inform(
            AppInfo::AppTitle, u"Please do the following before pressing this button:\n"_s + failure);
        return;
    }
    // Mode 1 runs for both buttons. The all-products button also runs mode 0, whose rows carry the
    // name of the frame they belong to now.
    loadMatching(1, searchBy, productId, name, description);
    if (alsoOtherFrames)
        loadMatching(0, searchBy, productId, name, description);
}

void ProductsDialog::loadMatching(qint16 listingMode, qint16 searchBy, const QString& productId,
    const QString& name, const QString& description)
{
    const qint16 softwareOnly = m_softwareOnly->isChecked() ? 1 : 0;
    // Each listing also copies the software-only choice to the caller's preference.
    m_softwareOnlyPreference = softwareOnly;
    ResultSet products = ReadQueries(*m_context.data)
                             .GetProductsForAssociation(m_frameId, listingMode, softwareOnly, searchBy,
                                 productId, 1, name, 1, description);
    if (!products.isOpen())
        return;
    CheckableRowModel::Rows rows;
    for (int i = 0; i < m_model->rowCount(); ++i)
        rows.push_back(m_model->row(i));
    using namespace ProductColumn;
    while (products.next()) {
        rememberVersion(products.text(Id));
        rows.push_back(CheckableRowModel::Row::make(
            { products.text(Id), products.text(Name), listingMode == 0 ? products.text(FrameName) : QString(),
                softwareText(products.text(SoftwareFlag)), products.text(Description) },
            QString()));
    }
    m_model->setRows(std::move(rows));
    m_list->header()->resizeSections(QHeaderView::ResizeToContents);
}

void ProductsDialog::save()
{
    if (m_mode != 1)
        return;
    Messenger& messenger = m_context.messenger;
    if (!hasChanges()) {
        messenger.inform(AppInfo::AppTitle,
            u"No changes have been made to the associated products with the License Frame."_s);
        // Discard is turned off because there is nothing left to undo.
        m_discard->setEnabled(false);
        return;
    }
    if (!messenger.askYesNo(AppInfo::AppTitle,
            u"Are you sure you want to save the changes made to associated products with the License Frame?"_s))
        return;
    // The questions first, so that no record stays locked while one is open.
    struct Change {
        QString id;
        // 0 associates the product with this frame; 1 removes it from this frame.
        qint16 dissociate;
        QString frameBefore; // the frame the list showed it with, for the history
    };
    QList<Change> changes;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const CheckableRowModel::Row& product = m_model->row(row);
        const QString id = product.text(IdText);
        // Example: a ticked untagged row that lists frame "A" asks first. Answering No skips only
        // that product, and the loop goes on with the rest.
        if (!isMarked(row) && product.checked) {
            const QString otherFrame = product.text(FrameNameText);
            if (!otherFrame.isEmpty()
                && !messenger.askYesNo(AppInfo::AppTitle,
                    u"Warning: The product with Id: "_s + id + u" and name: '"_s + product.text(NameText)
                        + u"' is already associated with License Frame: '"_s + otherFrame + u"'.\n"_s
                        + u"A product can be associated with only one License Frame.\n"_s
                        + u"If you associate this product with this License Frame, it will be DISSOCIATED with the License Frame with which it is associated.\n\n"_s
                        + u"Would you like to dissociate this product from the associated License Frame and associate it with this License Frame?"_s,
                    Messenger::Icon::Warning))
                continue;
            changes.append({ id, 0, otherFrame });
        } else if (isMarked(row) && !product.checked) {
            // A tagged row that is now unticked is dissociated; its frame name comes from the
            // frame's own listing.
            changes.append({ id, 1, product.text(FrameNameText) });
        }
    }
    // All the changes or none, each product only while it still holds what was listed.
    DataAccess& access = *m_context.data;
    QList<RecordVersion> versions;
    for (const Change& change : std::as_const(changes))
        versions << m_productVersions.value(change.id);
    const GuardedSave::Outcome outcome
        = GuardedSave(access, *m_context.history)
              .run(
                  versions, u"a product of this list"_s,
                  [&] {
                      WriteStatements writes(access);
                      // The loop stops at the first write that fails and returns false.
                      for (const Change& change : std::as_const(changes)) {
                          if (writes.UpdateProductFrame(change.dissociate, m_frameId, change.id)
                              != Result::Succeeded)
                              return false; // UpdateProductFrame has told what failed
                      }
                      return true;
                  },
                  [&] {
                      QString frameName;
                      ResultSet frame = ReadQueries(access).GetLicenseFrames(m_frameId);
                      // The frame's current name goes into the history; if no row comes back, it
                      // stays empty.
                      if (frame.next())
                          frameName
                              = frame.text(m_context.schema.column(u'c', u"license-frame-name"_s)).trimmed();
                      QList<HistoryEntry> entries;
                      for (const Change& change : std::as_const(changes))
                          entries.append({ ChangeKind::Association, ChangeHistory::ProductTable, change.id,
                              { { u"License Frame"_s, change.frameBefore,
                                  change.dissociate ? QString() : frameName } } });
                      return entries;
                  });
    // On Failed the list and its ticks stay as they were, so the user can try again.
    if (outcome == GuardedSave::Failed)
        return;
    // Other outcomes that are not Saved reload only the frame's own products, dropping search rows
    // and unsaved ticks, so the list shows what is stored now.
    if (outcome != GuardedSave::Saved) {
        m_model->clear();
        loadOwnProducts();
        return;
    }
    // Reloading makes the tags match the new associations, so hasChanges turns false.
    m_model->clear();
    loadOwnProducts();
    messenger.inform(AppInfo::AppTitle,
        u"Changes to associated products with the License Frame were saved successfully."_s);
    m_discard->setEnabled(false);
}

void ProductsDialog::discard()
{
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_model->setChecked(row, m_mode == 1 && isMarked(row));
}

bool ProductsDialog::hasChanges() const
{
    if (m_mode != 1)
        return false;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // Example: a tagged row that was unticked, or an untagged row that was ticked, makes this
        // true.
        if (isMarked(row) != m_model->isChecked(row))
            return true;
    }
    return false;
}

void ProductsDialog::closeDialog()
{
    // Close goes through reject, so it asks the same question as Escape and the close box.
    reject();
}

void ProductsDialog::reject()
{
    // Ticks not yet saved are not dropped without a question.
    if (hasChanges()
        && !m_context.messenger.askYesNoDefaultNo(AppInfo::AppTitle,
            u"Are you sure you want to close this form without saving changes?"_s, Messenger::Icon::Warning))
        return;
    m_softwareOnlyPreference = m_softwareOnly->isChecked() ? 1 : 0;
    QDialog::reject();
}
