#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Puts a whole file on disk or leaves the old one untouched: the bytes go to a temporary file
// beside the target, every write, the sync and the close are checked, and only then is the
// temporary renamed over the target. A full disk or any other failure removes the temporary and
// reports the system's reason; the target is never truncated.
//
// prepare() and commit() are separate so that several files can be written completely before
// any of them replaces its old version (a backup and the file it backs up).
class SafeFileWriter {
public:
    struct Result {
        bool ok = true;
        QString path; // the file that was to be written
        QString reason; // the system's words for the failure, empty on success

        explicit operator bool() const { return ok; }
        // "<path>: <reason>", for log lines and the tool's messages.
        QString text() const { return path + QStringLiteral(": ") + reason; }
    };

    // The new file takes the permissions (and, where allowed, the owner) of modeFrom when that
    // file exists, else of the file it replaces, else the default of new files.
    explicit SafeFileWriter(const QString& path, const QString& modeFrom = QString());
    ~SafeFileWriter(); // removes a temporary that was not committed
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Writes, syncs and closes the temporary. Temporaries left behind by an interrupted earlier
    // write of the same path are removed first.
    bool prepare(const QByteArray& bytes);

    // prepare() in pieces, for output too large to hold at once: open() creates the temporary,
    // append() writes to it (every write checked), finish() syncs and closes it. A failure at any
    // step removes the temporary; commit() then puts a finished file in place.
    bool open();
    bool append(QByteArrayView bytes);
    bool finish();
    // New files are created readable by their owner only (exports that may hold secrets).
    void setPrivate(bool isPrivate) { m_private = isPrivate; }
    // Renames the prepared temporary over the target.
    bool commit();
    const Result& result() const { return m_result; }

    // prepare() and commit() in one.
    static Result write(const QString& path, const QByteArray& bytes, const QString& modeFrom = QString());

    // What a writer asks of the system for a file's bytes: the tests put a failing disk in its place.
    // Each call returns what the system call would, with errno set on failure.
    class Device {
    public:
        virtual ~Device() = default;
        virtual qint64 write(int fd, const char* data, qint64 size) = 0;
        virtual int sync(int fd) = 0;
    };
    // Puts device in place of the system for every writer, on every thread, while it lives.
    class DeviceReplacement {
    public:
        explicit DeviceReplacement(Device& device);
        ~DeviceReplacement();
        DeviceReplacement(const DeviceReplacement&) = delete;
        DeviceReplacement& operator=(const DeviceReplacement&) = delete;

    private:
        Device* m_replaced;
    };

    // The name prefix of this path's temporary files ("<path>.part-").
    static QString temporaryPrefix(const QString& path);

private:
    bool fail(int errorNumber);
    void discard();

    QString m_path;
    QString m_modeFrom;
    QString m_temporary;
    int m_fd = -1;
    bool m_prepared = false;
    bool m_private = false;
    Result m_result;
};
