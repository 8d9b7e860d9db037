#include "SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The system itself, unless a test put another device in place.
class SystemDevice : public SafeFileWriter::Device {
public:
    qint64 write(int fd, const char* data, qint64 size) override { return ::write(fd, data, size_t(size)); }
    int sync(int fd) override { return ::fsync(fd); }
};

SystemDevice g_system;
std::atomic<SafeFileWriter::Device*> g_device { &g_system };

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// Removes temporaries of this path whose writing process has ended: what a killed save left.
void removeStaleTemporaries(const QString& path)
{
    const QFileInfo info(path);
    const QString prefix = info.fileName() + u".part-"_s;
    QDir dir = info.absoluteDir();
    const QStringList names = dir.entryList({ prefix + u'*' }, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        bool ok = false;
        const qint64 pid = QStringView(name).mid(prefix.size()).split(u'-').value(0).toLongLong(&ok);
        if (!ok || pid <= 0 || pid == qint64(::getpid()))
            continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue; // its writer may still be at work
        dir.remove(name);
    }
}

} // namespace

SafeFileWriter::SafeFileWriter(const QString& path, const QString& modeFrom)
    : m_path(path)
    , m_modeFrom(modeFrom)
{
    m_result.path = path;
    // A link is followed so that the file it names is replaced, not the link.
    const QFileInfo requested(path);
    if (requested.isSymLink()) {
        const QString target = requested.canonicalFilePath();
        if (!target.isEmpty())
            m_path = target;
    }
}

SafeFileWriter::~SafeFileWriter()
{
    discard();
}

QString SafeFileWriter::temporaryPrefix(const QString& path)
{
    return path + u".part-"_s;
}

SafeFileWriter::DeviceReplacement::DeviceReplacement(Device& device)
    : m_replaced(g_device.exchange(&device))
{
}

SafeFileWriter::DeviceReplacement::~DeviceReplacement()
{
    g_device = m_replaced;
}

bool SafeFileWriter::fail(int errorNumber)
{
    m_result.ok = false;
    m_result.reason = qt_error_string(errorNumber);
    discard();
    return false;
}

void SafeFileWriter::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(encoded(m_temporary).constData());
    m_temporary.clear();
    m_prepared = false;
}

bool SafeFileWriter::prepare(const QByteArray& bytes)
{
    return open() && append(bytes) && finish();
}

bool SafeFileWriter::open()
{
    discard();
    m_result = Result { true, m_result.path, QString() };
    removeStaleTemporaries(m_path);

    struct stat reference { };
    bool haveReference = false;
    if (!m_modeFrom.isEmpty() && ::stat(encoded(m_modeFrom).constData(), &reference) == 0)
        haveReference = true;
    else if (::stat(encoded(m_path).constData(), &reference) == 0)
        haveReference = true;

    // Created private; given the reference permissions before any byte is written.
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        const QString name = temporaryPrefix(m_path) + QString::number(qint64(::getpid())) + u'-'
            + QString::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 16);
        fd = ::open(encoded(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
            haveReference || m_private ? 0600 : 0666);
        if (fd >= 0)
            m_temporary = name;
        else if (errno != EEXIST)
            return fail(errno);
    }
    if (fd < 0)
        return fail(EEXIST);
    m_fd = fd;

    if (haveReference) {
        // Only root can give a file away; a failure leaves this user as the owner, which is safe.
        if (reference.st_uid != ::geteuid() || reference.st_gid != ::getegid())
            (void)::fchown(fd, reference.st_uid, reference.st_gid);
        // A private file stays private whatever the file it replaces allowed.
        const mode_t mode = m_private ? (reference.st_mode & 0700) : (reference.st_mode & 07777);
        if (::fchmod(fd, mode) != 0)
            return fail(errno);
    }
    return true;
}

bool SafeFileWriter::append(QByteArrayView bytes)
{
    if (m_fd < 0)
        return m_result.ok ? fail(EBADF) : false;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const size_t chunk = size_t(qMin<qsizetype>(left, 64 * 1024));
        const qint64 written = g_device.load()->write(m_fd, data, qint64(chunk));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        if (written == 0)
            return fail(ENOSPC);
        data += written;
        left -= written;
    }
    return true;
}

bool SafeFileWriter::finish()
{
    if (m_fd < 0)
        return m_result.ok ? fail(EBADF) : false;
    // The data must be on the device before the name points at it, or a crash could leave an
    // empty file under the old name.
    if (g_device.load()->sync(m_fd) != 0)
        return fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return fail(errno);
    m_prepared = true;
    return true;
}

bool SafeFileWriter::commit()
{
    if (!m_prepared)
        return m_result.ok ? fail(EINVAL) : false;
    if (::rename(encoded(m_temporary).constData(), encoded(m_path).constData()) != 0)
        return fail(errno);
    m_temporary.clear();
    m_prepared = false;

    // Makes the new name itself durable; the file is in place whatever this gives.
    const int dirFd
        = ::open(encoded(QFileInfo(m_path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

SafeFileWriter::Result SafeFileWriter::write(
    const QString& path, const QByteArray& bytes, const QString& modeFrom)
{
    SafeFileWriter writer(path, modeFrom);
    if (writer.prepare(bytes))
        writer.commit();
    return writer.result();
}
