#pragma once

#include <QDialog>

class Clock;

struct LicenseKeyRecord;

// frmLicenseKeyView: shows one License Key record, read-only, as the database holds it.
class LicenseKeyViewer : public QDialog {
    Q_OBJECT

public:
    // clock heads a printout with the time it was printed.
    LicenseKeyViewer(const LicenseKeyRecord& record, const Clock& clock, QWidget* parent = nullptr);
};
