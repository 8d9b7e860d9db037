#pragma once

#include "ui/common/RecordListPanel.h"

#include <optional>

struct RecentOptions;

// The License Frames view (PicLicFrameView): lists License Frames joined with their password and
// Parameter Set, filters and sorts them, and deletes the checked one.
class LicenseFramesView : public RecordListPanel {
    Q_OBJECT

public:
    LicenseFramesView(AppContext& context, QWidget* parent = nullptr);

    void Search() override;
    QWidget* firstControl() const override;

    bool restoreChoices(const RecentOptions& options) override;
    void storeChoices(RecentOptions& options) const override;
    // A restricted session may look but not change frames.
    void applyRestrictions(bool restricted);

private:
    void buildControls();
    // The checked frame's id when exactly one row is checked; otherwise shows a message.
    std::optional<qint32> singleCheckedFrame(const QString& noneMessage, const QString& manyMessage);
    void deleteFrame();
    void addFrame();
    void editFrame();
    // The read-only details of the frame in the given row.
    void showDetails(const QModelIndex& index);

    QRadioButton* m_byName;
    QRadioButton* m_byApplication;
    QRadioButton* m_byComponent;
    QRadioButton* m_all;
    QLineEdit* m_name;
    QLineEdit* m_application;
    QLineEdit* m_component;
    QComboBox* m_sortBy;
    QPushButton* m_search;
    QPushButton* m_edit;
    QPushButton* m_delete;
    QPushButton* m_add;
    qint16 m_sortIndex = 0;
    // The "Software Products Only" preference, kept by the products dialog.
    qint16 m_softwareProductsOnly = 1;
};
