#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

// The guide, the licence agreement or the log file in a window of the program, so that none of them
// needs a program of the desktop: the guide with its links and Back, each with Find and Print, the
// log read-only with Reload. "Open in another program" hands the file to the desktop where it has a
// program for it.
class DocumentWindow : public QDialog {
    Q_OBJECT

public:
    enum class Kind { Guide, License, Log };
    // openElsewhere hands a file or web address to the desktop; false when nothing opens it.
    using Opener = std::function<bool(const QUrl&)>;

    DocumentWindow(Kind kind, const QString& path, Opener openElsewhere, QWidget* parent = nullptr);

    // Reads the file; false, with the reason, when it cannot be read.
    bool load(QString* error);
    QTextBrowser* browser() const { return m_browser; }
    Kind kind() const { return m_kind; }
    QString path() const { return m_path; }

    // Whether the desktop has a program that opens files (xdg-open), for "Open in another program".
    static bool desktopOpens();

private:
    void findNext(bool backwards = false);
    void print();

    Kind m_kind;
    QString m_path;
    Opener m_openElsewhere;
    QTextBrowser* m_browser;
    QLineEdit* m_find;
    QLabel* m_found;
    QPushButton* m_back = nullptr;
};
