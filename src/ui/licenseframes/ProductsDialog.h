#pragma once

#include "data/RecordVersion.h"

#include <QDialog>
#include <QHash>

class AppContext;
class CheckableRowModel;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class FlatListView;

// frmProducts: which products are licensed through one License Frame. The frame's own products are
// listed checked; other matching products can be loaded unchecked; Save writes the differences.
class ProductsDialog : public QDialog {
    Q_OBJECT

public:
    // softwareOnlyPreference: the process-wide "Software Products Only" choice this dialog updates.
    ProductsDialog(AppContext& context, qint16& softwareOnlyPreference, QWidget* parent = nullptr);

    // mode 0 (add) or 1 (view/edit); in view/edit mode the frame whose products are edited.
    void setFrame(qint16 mode, qint32 frameId);
    // Adds the frame's own products as checked, marked rows.
    void loadOwnProducts();
    void setDiscardEnabled(bool enabled);

    // The marker text of a row loaded as one of the frame's own products.
    static const QString Marker;

private:
    void load(bool alsoOtherFrames);
    // The filter's failure text, or an empty text; fills the search arguments.
    QString checkFilter(qint16& searchBy, QString& productId, QString& name, QString& description) const;
    void loadMatching(qint16 listingMode, qint16 searchBy, const QString& productId, const QString& name,
        const QString& description);
    void save();
    void discard();
    void closeDialog();
    bool isMarked(int row) const;
    // Keeps what a listed product holds, so that a save never overwrites another desk's change.
    void rememberVersion(const QString& productId);
    // A marked row now unticked, or an unmarked one ticked (view/edit mode).
    bool hasChanges() const;

public slots:
    void reject() override;

private:
    AppContext& m_context;
    qint16& m_softwareOnlyPreference;
    qint16 m_mode = 0;
    qint32 m_frameId = -1;
    QHash<QString, RecordVersion> m_productVersions; // by product id, as listed

    QRadioButton* m_byId;
    QRadioButton* m_byName;
    QRadioButton* m_byDescription;
    QRadioButton* m_all;
    QLineEdit* m_id;
    QLineEdit* m_name;
    QLineEdit* m_description;
    QCheckBox* m_softwareOnly;
    CheckableRowModel* m_model;
    FlatListView* m_list;
    QPushButton* m_discard;
};
