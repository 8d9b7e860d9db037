#pragma once

#include "data/RecordVersion.h"
#include "ui/common/FieldTexts.h"

#include <QDialog>

class AppContext;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class GridCellDelegate;

// frmLicenseFrameView: the two-column property grid that shows a License Frame with its password and
// Parameter Set, or shows, edits or adds one Parameter Set. Accepted when a Parameter Set was saved.
class LicenseFrameViewDialog : public QDialog {
    Q_OBJECT

public:
    enum Mode : qint16 { Add = 0, Edit = 1, View = 2 };
    enum Subject : qint16 { Frame = 0, ParameterSet = 1 };

    explicit LicenseFrameViewDialog(AppContext& context, QWidget* parent = nullptr);

    // The caller chooses the use before filling: the subject, the mode, the record shown, the
    // window caption and the title line. Sets the buttons each use shows and their captions.
    void setUse(Subject subject, Mode mode, qint32 id, const QString& caption, const QString& title);

    // Fills the grid from the database: 1 when filled, 0 (after telling why) when the record is missing.
    int fillFromDatabase();
    // The grid of a new Parameter Set; always 1.
    int fillEmpty();

    qint32 parameterSetId() const { return m_parameterSetId; }
    bool isChanged() const { return m_changed; }

public slots:
    void reject() override;

public:
    // Appends one entry per Parameter Set (" " + name, the id as item data) and selects the one with
    // the given id (-1 selects none). Does not empty the combo box.
    static void fillParameterSetCombo(AppContext& context, QComboBox* combo, qint32 selectId);
    // The frame-details use, as the License Frames and License Keys views open it.
    static void showFrameDetails(AppContext& context, qint32 frameId, QWidget* parent);

private:
    void setRows(const QList<std::pair<QString, QString>>& rows);
    void keepShown(const QList<std::pair<QString, QString>>& rows);
    void arrangeButtons();
    void cellClicked(int row, int column);
    // Commits an open in-place editor as leaving the cell would.
    void commitEditor();
    bool editorChanged() const;
    void save();
    void discard();
    void cancel();
    void markChanged() { m_changed = true; }

    AppContext& m_context;
    qint32 m_frameId = 0;
    qint32 m_parameterSetId = 0;
    Mode m_mode = View;
    Subject m_subject = Frame;
    bool m_changed = false;
    // The grid as filled: each row's field name (the name the history records) and its text.
    FieldTexts::Texts m_shownRows;
    RecordVersion
        m_recordVersion; // the Parameter Set as read, so that a save never overwrites another desk's

    QLabel* m_title;
    QTableWidget* m_grid;
    GridCellDelegate* m_delegate;
    QPushButton* m_ok;
    QPushButton* m_discard;
    QPushButton* m_cancel;

    friend class GridCellDelegate;
};
