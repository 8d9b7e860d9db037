#pragma once

#include <QDialog>

struct LicenseKeyRecord;

// frmLicenseKeyView: shows one License Key record, read-only, as the database holds it.
class LicenseKeyViewer : public QDialog {
    Q_OBJECT

public:
    explicit LicenseKeyViewer(const LicenseKeyRecord& record, QWidget* parent = nullptr);
};
