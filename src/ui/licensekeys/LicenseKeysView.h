#pragma once

#include "ui/common/RecordListPanel.h"

struct RecentOptions;
class OrderDateListBy;

// The License Keys view (picLicense): lists License Key records with their order, customer, frame
// and status, filters and sorts them, and deletes the checked ones.
class LicenseKeysView : public RecordListPanel {
    Q_OBJECT

public:
    LicenseKeysView(AppContext& context, QWidget* parent = nullptr);

    void Search() override;
    QWidget* firstControl() const override;

    // The filter lists, filled once when the main window initialises.
    void fillCombos();
    // Puts the remembered choices into the controls; returns whether the view must not search on
    // its first showing.
    bool applyPreferences(const RecentOptions& options);
    void storePreferences(RecentOptions& options) const;

private:
    void buildControls();
    void editKey();
    void deleteKeys();
    void changeStatus();
    void viewFrameDetails();

    QComboBox* m_frame;
    QComboBox* m_status;
    QPushButton* m_viewFrame;
    OrderDateListBy* m_listBy;
    QComboBox* m_sortBy;
    qint16 m_sortIndex = 0;
};
