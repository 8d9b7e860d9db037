#pragma once

// What the loader targets share: a messenger that answers nothing and a scratch folder.
#include "core/Clock.h"
#include "core/LogFile.h"
#include "core/Messenger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

class SilentMessenger : public Messenger {
public:
    Answer show(const Message&) override { return Answer::No; }
};

struct FuzzFolder {
    // In memory where possible: every input is written to a file and read back.
    QTemporaryDir dir { QFileInfo::exists(QStringLiteral("/dev/shm"))
            ? QStringLiteral("/dev/shm/tessaly-fuzz-XXXXXX")
            : QDir::tempPath() + QStringLiteral("/tessaly-fuzz-XXXXXX") };
    FixedClock clock { QDateTime(QDate(2026, 1, 1), QTime(0, 0)) };
    LogFile log { dir.path() + QStringLiteral("/fuzz.log"), clock };
    SilentMessenger messenger;

    QString write(const QString& name, const uint8_t* data, size_t size)
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(reinterpret_cast<const char*>(data), qint64(size));
        return path;
    }

    // What a load may have written back (the default connection string, the log) goes, so that
    // every input starts alike and the folder does not grow.
    void tidy()
    {
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.path() + QLatin1Char('/') + name);
    }
};
