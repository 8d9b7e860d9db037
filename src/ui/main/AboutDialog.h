#pragma once

#include <QDialog>

class QPlainTextEdit;

// Help > About: the program's name and version over the lines support asks for (version, build,
// Qt, system, ODBC driver manager, driver and server, the files' paths), which a button copies.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    AboutDialog(const QString& information, QWidget* parent);

private:
    QPlainTextEdit* m_text;
};
