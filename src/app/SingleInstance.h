#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

// One program per set of files, so that two never overwrite each other's preferences.ini: the
// first start holds a lock file beside the preferences (a lock left by a killed process is taken
// over) and listens on a local socket named after it; a later start asks that one to show its
// window and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& lockPath, QObject* parent = nullptr);

    // True when this process may go on: it holds the lock, or the lock cannot be kept at all (a
    // read-only folder must not stop the program). False when another process holds it; that one
    // has then been asked to show itself.
    bool claim();

signals:
    void showRequested();

private:
    QString m_lockPath;
    QLockFile m_lock;
    QLocalServer m_server;
};
