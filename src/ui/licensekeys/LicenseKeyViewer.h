#pragma once

#include <QDialog>

// frmLicenseKeyView: shows the License Key record of one License Keys list row, read-only, from
// the row's texts.
class LicenseKeyViewer : public QDialog {
    Q_OBJECT

public:
    // texts: the row's column texts.
    explicit LicenseKeyViewer(const QStringList& texts, QWidget* parent = nullptr);
};
