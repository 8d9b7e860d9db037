// Many desks on one PostgreSQL server: while N-1 other desks list every License Key and save
// License Statuses through the data layer, one more desk lists every key and is timed, beside psql
// copying the same SELECT under the same load. Two cores are shared by every desk and the server,
// so what counts is how much the fill slows down against how much psql's \copy does.
//
//   bench_desks [KEYS [DESKS...]]          default: 300000 keys, at 1, 10 and 30 desks
//   bench_desks --desk CONNECTION SECONDS  one of the other desks, until SECONDS pass or it is ended
//
// Needs TESSALY_BENCH_PG_CONNECTION (the ODBC connection string scripts/pg-test-server start
// prints) and a server that loads pg_stat_statements, which counts the statements of each Search.

#include "BenchDatabase.h"
#include "BenchTools.h"
#include "ScriptedMessenger.h"
#include "core/Clock.h"
#include "core/LogFile.h"
#include "data/DataAccess.h"
#include "data/DataSource.h"
#include "data/ReadQueries.h"
#include "data/StatusChanges.h"
#include "lists/CheckableRowModel.h"
#include "lists/ListRows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;
using namespace Bench;

namespace {

constexpr int SavesPerSearch = 20;
constexpr int MostSearchesPerDesk = 1000;
constexpr int MostSeconds = 600; // a configuration's bound
const QString MeasuredRole = u"bench_measured_desk"_s;

// One desk's connection and data layer, opened as the program opens them.
class Desk {
public:
    explicit Desk(const QString& connection)
    {
        if (!m_dir.isValid())
            fail(u"cannot create a temporary folder"_s);
        m_log = std::make_unique<LogFile>(m_dir.path() + u"/desk.log"_s, m_clock);
        m_schema.setConnectionString(connection);
        m_source = std::make_unique<DataSource>(m_messenger, m_dir.path());
        if (!m_source->Init(connection))
            fail(u"cannot connect: "_s + m_messenger.texts().join(u" | "_s));
        m_access = std::make_unique<DataAccess>(m_schema, *m_source, m_messenger, *m_log);
    }

    Command listCommand() const { return ReadQueries(*m_access).licenseKeysCommand(-1, -1, 0, {}, {}, {}); }

    // Lists every License Key, as Search does with an empty Find box; the rows listed.
    int search()
    {
        CheckableRowModel model({ u"Id"_s });
        QEventLoop loop;
        CheckableRowModel::FillOutcome outcome;
        bool finished = false;
        QObject::connect(&model, &CheckableRowModel::fillFinished, &loop,
            [&](const CheckableRowModel::FillOutcome& result) {
                outcome = result;
                finished = true;
                loop.quit();
            });
        model.fill(m_access->listQuery(listCommand()), [](const ResultSet& result) {
            auto builder = std::make_shared<ListRows::LicenseKeyRows>(result);
            return [builder](CheckableRowModel::Rows& rows) { rows.add(builder->packed(), builder->key()); };
        });
        QTimer::singleShot(MostSeconds * 1000, &loop, &QEventLoop::quit);
        if (!finished)
            loop.exec();
        if (!finished || outcome.stopped || !outcome.error.description.isEmpty())
            fail(u"a Search did not end: "_s + outcome.error.description);
        return model.rowCount();
    }

    // Changes the License Status of some keys, each only while it is still as this desk read it,
    // as a save does; another desk may have changed it meanwhile.
    void save(int keys)
    {
        StatusChanges changes(*m_access);
        QStringList ids;
        for (int i = 0; i < SavesPerSearch; ++i)
            ids << QString::number(1 + QRandomGenerator::global()->bounded(keys));
        QHash<QString, std::optional<qint16>> statuses;
        DbError error;
        if (!changes.currentStatuses(StatusKind::License, ids, &statuses, &error))
            fail(u"cannot read statuses: "_s + error.description);
        for (auto it = statuses.cbegin(); it != statuses.cend(); ++it) {
            const qint16 next = it.value() == qint16(1) ? 2 : 1;
            if (changes.updateIfStatus(StatusKind::License, next, it.key(), it.value(), &error) < 0)
                fail(u"a save failed: "_s + error.description);
        }
    }

private:
    QTemporaryDir m_dir;
    Clock m_clock;
    ScriptedMessenger m_messenger;
    std::unique_ptr<LogFile> m_log;
    SchemaMap m_schema = fixtureSchema();
    std::unique_ptr<DataSource> m_source;
    std::unique_ptr<DataAccess> m_access;
};

int runDesk(const QString& connection, int seconds)
{
    Desk desk(connection);
    std::printf("ready\n");
    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    for (int search = 0; search < MostSearchesPerDesk && timer.elapsed() < qint64(seconds) * 1000; ++search) {
        const int rows = desk.search();
        desk.save(rows);
    }
    return 0;
}

// The connection string with another role signed in.
QString asRole(const QString& connection, const QString& role, const QString& password)
{
    QStringList pairs;
    for (const QString& pair : connection.split(u';', Qt::SkipEmptyParts)) {
        const QString key = pair.section(u'=', 0, 0).trimmed().toLower();
        if (key != u"uid" && key != u"pwd")
            pairs << pair;
    }
    return (pairs + QStringList { u"UID="_s + role, u"PWD="_s + password }).join(u';');
}

// The statements the measured desk's role has had the server run (pg_stat_statements).
int statementsOf(const PsqlTarget& pg, const QString& folder)
{
    const QString file = folder + u"/statements.txt"_s;
    runPsql(pg,
        { u"SELECT coalesce(sum(calls), 0) FROM pg_stat_statements WHERE userid = '%1'::regrole"_s.arg(
            MeasuredRole) },
        file, u"postgres"_s);
    QFile out(file);
    bool ok = false;
    const int count
        = out.open(QIODevice::ReadOnly) ? QString::fromUtf8(out.readAll()).trimmed().toInt(&ok) : 0;
    if (!ok)
        fail(u"cannot count the statements: is pg_stat_statements loaded?"_s);
    return count;
}

struct Figures {
    int desks = 0;
    qint64 fill = 0;
    qint64 copy = 0;
    int statements = 0;
};

Figures measure(int desks, const QString& connection, const PsqlTarget& pg, const QString& folder, int keys)
{
    // The other desks, each a process of its own, as on other machines.
    std::vector<std::unique_ptr<QProcess>> others;
    for (int i = 1; i < desks; ++i) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->setReadChannel(QProcess::StandardOutput);
        process->start(QCoreApplication::applicationFilePath(),
            { u"--desk"_s, connection, QString::number(MostSeconds) });
        others.push_back(std::move(process));
    }
    for (const auto& process : others) {
        if (!process->waitForReadyRead(60000) || !process->readLine().startsWith("ready"))
            fail(u"a desk did not start: "_s + QString::fromUtf8(process->readAllStandardError()));
    }

    Figures figures;
    figures.desks = desks;
    Desk measured(asRole(connection, MeasuredRole, MeasuredRole));
    measured.search(); // opens the list's reader connection, as the first Search of a desk does
    // The best of two, each beside psql under the same load.
    figures.fill = figures.copy = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 2; ++run) {
        const int before = statementsOf(pg, folder);
        QElapsedTimer timer;
        timer.start();
        const int rows = measured.search();
        figures.fill = std::min(figures.fill, timer.nsecsElapsed());
        figures.statements = statementsOf(pg, folder) - before;
        if (rows != keys)
            fail(u"the measured desk listed %1 keys, not %2"_s.arg(rows).arg(keys));
        timer.start();
        runPsql(pg,
            { u"\\copy ("_s + withLiterals(measured.listCommand())
                + u") TO '/dev/null' WITH (FORMAT csv)"_s });
        figures.copy = std::min(figures.copy, timer.nsecsElapsed());
    }

    for (const auto& process : others) {
        if (process->state() != QProcess::Running)
            fail(u"a desk ended early: "_s + QString::fromUtf8(process->readAllStandardError()));
        process->kill();
        process->waitForFinished(10000);
    }
    return figures;
}

int runAll(int keys, QList<int> deskCounts)
{
    const QString connection = qEnvironmentVariable("TESSALY_BENCH_PG_CONNECTION");
    if (connection.isEmpty())
        fail(u"TESSALY_BENCH_PG_CONNECTION names no PostgreSQL server"_s);
    const PsqlTarget pg = psqlTarget(connection);
    QTemporaryDir dir;
    if (!dir.isValid())
        fail(u"cannot create a temporary folder"_s);
    const QString database = dir.path() + u"/Tessaly.db"_s;
    buildDatabase(database, keys);
    loadIntoPostgres(database, pg, dir.path());
    // The measured desk signs in as a role of its own, so that its statements are counted apart.
    runPsql(pg,
        { u"DROP ROLE IF EXISTS %1"_s.arg(MeasuredRole),
            u"CREATE ROLE %1 LOGIN PASSWORD '%1' IN ROLE \"%2\""_s.arg(MeasuredRole, pg.user) },
        {}, u"postgres"_s);

    if (!deskCounts.contains(1))
        deskCounts.prepend(1); // the slow-downs are against one desk alone
    std::sort(deskCounts.begin(), deskCounts.end());
    Figures alone;
    for (int desks : std::as_const(deskCounts)) {
        const Figures figures = measure(desks, connection, pg, dir.path(), keys);
        if (desks == 1)
            alone = figures;
        const double fillSlowdown = double(figures.fill) / double(std::max<qint64>(alone.fill, 1));
        const double copySlowdown = double(figures.copy) / double(std::max<qint64>(alone.copy, 1));
        std::printf(
            "N=%d desks=%d: fill=%.0f ms (x%.2f) psql \\copy=%.0f ms (x%.2f) ratio=%.2f (target <= 1.5) | "
            "statements per Search=%d\n",
            keys, desks, ms(figures.fill), fillSlowdown, ms(figures.copy), copySlowdown,
            fillSlowdown / copySlowdown, figures.statements);
        std::fflush(stdout);
    }
    runPsql(pg, { u"DROP ROLE IF EXISTS %1"_s.arg(MeasuredRole) }, {}, u"postgres"_s);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    try {
        if (arguments.value(0) == u"--desk") {
            bool ok = false;
            const int seconds = arguments.value(2).toInt(&ok);
            if (arguments.size() != 3 || !ok)
                fail(u"usage: bench_desks --desk CONNECTION SECONDS"_s);
            return runDesk(arguments.at(1), seconds);
        }
        int keys = 300000;
        QList<int> desks;
        for (int i = 0; i < arguments.size(); ++i) {
            bool ok = false;
            const int value = arguments.at(i).toInt(&ok);
            if (!ok || value <= 0)
                fail(u"usage: bench_desks [KEYS [DESKS...]]"_s);
            if (i == 0)
                keys = value;
            else
                desks << value;
        }
        if (desks.isEmpty())
            desks = { 1, 10, 30 };
        return runAll(keys, desks);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "bench_desks: FAILED: %s\n", qPrintable(failure.text));
        return 1;
    }
}
