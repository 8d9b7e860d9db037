#pragma once

#include "ui/common/RecordListPanel.h"

#include "ui/common/StatusUndo.h"

#include <functional>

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

    void fillFilterLists() override;
    bool restoreChoices(const RecentOptions& options) override;
    void storeChoices(RecentOptions& options) const override;
    // Where the License Status dialog leaves what "Undo Last Status Change" restores.
    void setStatusUndo(StatusUndo* undo) { m_undo = undo; }
    // Rewrites the "License Status" column of the listed rows whose status was restored.
    void statusesRestored(const QList<StatusUndo::Entry>& restored);
    // What "View License Frame Details" opens for the chosen frame; the frames' own windows are
    // another feature's, so the main window hands it over.
    using FrameDetailsOpener = std::function<void(qint32 frameId, QWidget* parent)>;
    void setFrameDetailsOpener(FrameDetailsOpener opener) { m_openFrameDetails = std::move(opener); }

protected:
    // Enter on the list opens the viewer of its current row, as a double-click does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void editKey();
    void deleteKeys();
    void changeStatus();
    void viewFrameDetails();
    void viewKey();

    QComboBox* m_frame;
    QComboBox* m_status;
    QPushButton* m_viewFrame;
    OrderDateListBy* m_listBy;
    QComboBox* m_sortBy;
    qint16 m_sortIndex = 0;
    StatusUndo* m_undo = nullptr;
    FrameDetailsOpener m_openFrameDetails;
};
