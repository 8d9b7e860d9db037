#include "ResultSet.h"

#include "OdbcHandle.h"
#include "ResultColumns.h"
#include "SqlLiterals.h"

#include <algorithm>

using namespace Qt::StringLiterals;

struct ResultSet::Impl {
    std::shared_ptr<void> held; // declared first: let go after everything else
    std::shared_ptr<OdbcSession> session; // keeps the connection while the statement lives
    StmtHandle statement;
    DbError error;
    bool open = false;
    bool blockMode = true;
    bool scrollable = false;
    bool onRow = false;
    std::vector<Column> columns;

    // Block mode: the rows of the current block and the absolute number of its first row.
    SQLULEN blockRows = 1;
    SQLULEN rowsFetched = 0;
    SQLULEN rowInBlock = 0;
    SQLLEN blockStart = 1;

    // Cell mode: the values of the current row.
    std::vector<QVariant> rowValues;
    std::vector<SQLWCHAR> textBuffer;

    // Kept for SQLite, whose forward-only reads may have to start again with a scrollable cursor.
    Command command;
    QList<int> textColumns;

    std::function<void(const DbError&)> onFailure;
    bool failureReported = false;

    // A result dropped before its end frees its statement under the connection's lock.
    ~Impl()
    {
        if (statement)
            finish();
    }

    void start(const std::shared_ptr<OdbcSession>& owner, const Command& command);
    bool execute(const Command& statementCommand, bool staticCursor);
    void planCursor(bool fewRows);
    bool restartScrollable();
    bool describe();
    bool layOutBlock();
    bool fetchBlock();
    int growTruncatedColumns();
    bool fetchRow();
    bool readCell(int column);
    void finish();
    void fail(const QString& fallback);
    QVariant blockValue(int column) const;
};

void ResultSet::Impl::start(const std::shared_ptr<OdbcSession>& owner, const Command& statementCommand)
{
    if (!owner) {
        error = DbError { 0, u"The database connection is not open"_s };
        return;
    }
    session = owner;
    Command inlined;
    if (owner->traits.inlinesParameters && !statementCommand.params.isEmpty()
        && SqlLiterals::inlineParameters(statementCommand, &inlined.text)) {
        inlined.textColumns = statementCommand.textColumns;
        inlined.fewRows = statementCommand.fewRows;
        return start(owner, inlined);
    }
    textColumns = statementCommand.textColumns;
    if (owner->traits.valuesMayOutgrowColumns)
        command = statementCommand;
    // SQLite keeps no value within its declared size, so a block may have to be read again with larger
    // buffers, which takes a scrollable cursor. Without parameters the driver can step through the
    // rows instead of copying the whole result first, so those statements start forward-only and
    // start again scrollable only when a value does not fit.
    const bool staticCursor = owner->traits.valuesMayOutgrowColumns && !statementCommand.params.isEmpty();
    if (!execute(statementCommand, staticCursor)) {
        session.reset();
        return;
    }
    // The statement ran on the runner's thread under the lock; describing it takes it here.
    const std::lock_guard lock(owner->mutex);
    if (!describe()) {
        error = odbcDiagnostic(SQL_HANDLE_STMT, statement.get(), u"Cannot describe the result columns"_s);
        statement.reset();
        session.reset();
        return;
    }
    open = true;
    if (columns.empty()) {
        finish();
        return;
    }
    if (blockMode) {
        if (!layOutBlock()) {
            fail(u"Cannot bind the result columns"_s);
            open = false;
        }
    } else {
        rowValues.resize(columns.size());
        textBuffer.resize(4096);
    }
}

bool ResultSet::Impl::execute(const Command& statementCommand, bool staticCursor)
{
    StatementOptions options;
    if (staticCursor)
        options.prepare = [](SQLHSTMT handle) {
            SQLSetStmtAttr(
                handle, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_CURSOR_STATIC)), 0);
        };
    planCursor(statementCommand.fewRows);
    if (!runStatement(session, statement, statementCommand, options, &error)) {
        statement.reset();
        return false;
    }
    const std::lock_guard lock(session->mutex);
    SQLULEN cursorType = SQL_CURSOR_FORWARD_ONLY;
    SQLGetStmtAttr(statement.get(), SQL_ATTR_CURSOR_TYPE, &cursorType, 0, nullptr);
    scrollable = cursorType != SQL_CURSOR_FORWARD_ONLY;
    return true;
}

// Sets how the server plans the cursor about to open: for its whole result when it matches few
// rows, else for its first rows. The driver reads a cursor in a transaction of its own, which a
// stopped list rolls back, so the first-rows plan is restored only before the next cursor that
// wants it, in a statement of its own, and never undone with a cursor's transaction.
void ResultSet::Impl::planCursor(bool fewRows)
{
    const DriverTraits& traits = session->traits;
    if (session->cursorFetchRows <= 0 || traits.wholeResultPlan.isEmpty()
        || fewRows == session->wholeResultPlanned)
        return;
    StmtHandle setting;
    DbError ignored; // a plan that stays as it was costs time, never a wrong result
    if (runStatement(
            session, setting, Command(fewRows ? traits.wholeResultPlan : traits.firstRowsPlan), {}, &ignored))
        session->wholeResultPlanned = fewRows;
}

// Runs the statement again with a scrollable cursor and the grown buffers, positioned on the block
// being read; the rows before it are not read twice.
bool ResultSet::Impl::restartScrollable()
{
    statement.reset();
    if (!execute(command, true) || !scrollable)
        return false;
    return layOutBlock();
}

bool ResultSet::Impl::describe()
{
    const bool utf8Text = session && session->traits.textAsUtf8;
    return describeColumns(statement.get(), textColumns, utf8Text, columns, blockMode);
}

bool ResultSet::Impl::layOutBlock()
{
    SQLLEN rowBytes = 0;
    for (const Column& column : columns)
        rowBytes += column.elementBytes + SQLLEN(sizeof(SQLLEN));
    SQLULEN wanted = std::clamp<SQLULEN>(SQLULEN(BlockBytes / qMax<SQLLEN>(rowBytes, 1)), 1, MaxBlockRows);
    // A block that does not divide the cursor's fetch makes the driver fetch the rest of a block
    // in a round trip of its own, nearly doubling the round trips of a long list.
    if (session && session->cursorFetchRows > 0) {
        const auto fetch = SQLULEN(session->cursorFetchRows);
        while (fetch % wanted != 0)
            --wanted;
    }

    SQLHSTMT h = statement.get();
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(
            h, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_BIND_BY_COLUMN)), 0))
        || !SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(wanted), 0))
        || !SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, &rowsFetched, 0)))
        return false;
    // The driver may have lowered the size; the buffers follow what it will use.
    SQLULEN actual = wanted;
    if (SQL_SUCCEEDED(SQLGetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, &actual, 0, nullptr)) && actual > 0
        && actual < wanted)
        blockRows = actual;
    else
        blockRows = wanted;

    for (size_t i = 0; i < columns.size(); ++i) {
        Column& column = columns[i];
        column.data.assign(size_t(column.elementBytes) * blockRows, 0);
        column.indicators.assign(blockRows, SQL_NULL_DATA);
        if (!SQL_SUCCEEDED(SQLBindCol(h, SQLUSMALLINT(i + 1), column.cType, column.data.data(),
                column.elementBytes, column.indicators.data())))
            return false;
    }
    return true;
}

// Makes room for every truncated text value of the current block. Returns how many columns grew.
int ResultSet::Impl::growTruncatedColumns()
{
    int grown = 0;
    for (Column& column : columns) {
        if (column.kind != CellKind::Text)
            continue;
        const SQLLEN room = column.elementBytes - column.terminatorBytes();
        SQLLEN needed = 0;
        bool truncated = false;
        for (SQLULEN row = 0; row < rowsFetched; ++row) {
            const SQLLEN indicator = column.indicators[row];
            if (indicator == SQL_NO_TOTAL) {
                truncated = true;
                needed = qMax(needed, 2 * column.elementBytes);
            } else if (indicator > room) {
                truncated = true;
                needed = qMax(needed, indicator + column.terminatorBytes());
            }
        }
        if (truncated) {
            // Half again as much, so that a column of growing values does not refetch every block.
            column.elementBytes
                = (qMax(needed, column.elementBytes + column.elementBytes / 2) + 1) & ~SQLLEN(1);
            ++grown;
        }
    }
    return grown;
}

bool ResultSet::Impl::fetchBlock()
{
    const std::shared_ptr<OdbcSession> keep = session; // outlives the lock, which finish() may leave
    std::unique_lock lock(keep->mutex);
    blockStart += SQLLEN(rowsFetched);
    rowsFetched = 0;
    SQLRETURN rc = SQLFetchScroll(statement.get(), SQL_FETCH_NEXT, 0);
    for (int attempt = 0;; ++attempt) {
        if (rc == SQL_NO_DATA) {
            finish();
            return false;
        }
        if (!SQL_SUCCEEDED(rc)) {
            fail(u"Cannot fetch the next rows (return code %1)"_s.arg(rc));
            return false;
        }
        if (rowsFetched == 0) {
            finish();
            return false;
        }
        if (growTruncatedColumns() == 0)
            break;
        // A value outgrew the size its column was described with. A forward-only SQLite read starts
        // again scrollable; elsewhere the block cannot be read again, and a cut value must never
        // pass for the whole one.
        if (!scrollable && !command.text.isEmpty() && attempt < 16) {
            // The statement runs again on the runner, which takes the lock itself.
            lock.unlock();
            const bool restarted = restartScrollable();
            lock.lock();
            if (!restarted) {
                fail(u"Cannot read the rows again with larger buffers"_s);
                return false;
            }
            rowsFetched = 0;
            rc = SQLFetchScroll(statement.get(), SQL_FETCH_ABSOLUTE, blockStart);
            continue;
        }
        if (!scrollable || attempt >= 16) {
            error.number = 0;
            error.description = u"A value is longer than the column size the driver reported; "
                                u"it cannot be read whole"_s;
            finish();
            return false;
        }
        if (!layOutBlock()) {
            fail(u"Cannot bind the result columns"_s);
            return false;
        }
        rowsFetched = 0;
        rc = SQLFetchScroll(statement.get(), SQL_FETCH_ABSOLUTE, blockStart);
    }
    rowInBlock = 0;
    onRow = true;
    return true;
}

bool ResultSet::Impl::fetchRow()
{
    const std::shared_ptr<OdbcSession> keep = session;
    const std::lock_guard lock(keep->mutex);
    const SQLRETURN rc = SQLFetch(statement.get());
    if (rc == SQL_NO_DATA) {
        finish();
        return false;
    }
    if (!SQL_SUCCEEDED(rc)) {
        fail(u"Cannot fetch the next row (return code %1)"_s.arg(rc));
        return false;
    }
    for (int column = 0; column < int(columns.size()); ++column) {
        if (!readCell(column)) {
            fail(u"Cannot read column %1"_s.arg(column + 1));
            return false;
        }
    }
    onRow = true;
    return true;
}

bool ResultSet::Impl::readCell(int column)
{
    const Column& info = columns[size_t(column)];
    QVariant& cell = rowValues[size_t(column)];
    SQLHSTMT h = statement.get();
    const auto number = SQLUSMALLINT(column + 1);
    SQLLEN indicator = 0;

    auto readFixed = [&](auto& target) {
        const SQLRETURN rc = SQLGetData(h, number, info.cType, &target, sizeof(target), &indicator);
        return SQL_SUCCEEDED(rc);
    };

    switch (info.kind) {
    case CellKind::Integer: {
        qint64 value = 0;
        if (!readFixed(value))
            return false;
        cell = indicator == SQL_NULL_DATA ? QVariant() : QVariant(qlonglong(value));
        return true;
    }
    case CellKind::Double: {
        double value = 0;
        if (!readFixed(value))
            return false;
        cell = indicator == SQL_NULL_DATA ? QVariant() : QVariant(value);
        return true;
    }
    case CellKind::Timestamp: {
        SQL_TIMESTAMP_STRUCT value {};
        if (!readFixed(value))
            return false;
        cell
            = indicator == SQL_NULL_DATA ? QVariant() : info.dateValue(reinterpret_cast<const char*>(&value));
        return true;
    }
    case CellKind::Date: {
        SQL_DATE_STRUCT value {};
        if (!readFixed(value))
            return false;
        cell
            = indicator == SQL_NULL_DATA ? QVariant() : info.dateValue(reinterpret_cast<const char*>(&value));
        return true;
    }
    case CellKind::Time: {
        SQL_TIME_STRUCT value {};
        if (!readFixed(value))
            return false;
        cell
            = indicator == SQL_NULL_DATA ? QVariant() : info.dateValue(reinterpret_cast<const char*>(&value));
        return true;
    }
    case CellKind::Text:
        break;
    }

    // Text comes in parts as long as it does not fit the buffer; each part but the last fills it.
    QString text(u""_s);
    const auto bufferBytes = SQLLEN(textBuffer.size() * sizeof(SQLWCHAR));
    const auto* buffer = reinterpret_cast<const QChar*>(textBuffer.data());
    for (bool first = true;; first = false) {
        const SQLRETURN rc = SQLGetData(h, number, SQL_C_WCHAR, textBuffer.data(), bufferBytes, &indicator);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc))
            return false;
        if (indicator == SQL_NULL_DATA) {
            cell = QVariant();
            return true;
        }
        const bool part = indicator == SQL_NO_TOTAL || indicator > bufferBytes - SQLLEN(sizeof(SQLWCHAR));
        if (!part) {
            if (first)
                text = QString(buffer, indicator / SQLLEN(sizeof(SQLWCHAR)));
            else
                text.append(buffer, indicator / SQLLEN(sizeof(SQLWCHAR)));
            break;
        }
        if (first && indicator != SQL_NO_TOTAL)
            text.reserve(indicator / SQLLEN(sizeof(SQLWCHAR)));
        text.append(buffer, qsizetype(textBuffer.size()) - 1);
    }
    cell = std::move(text);
    return true;
}

void ResultSet::Impl::finish()
{
    // Statement and connection go as soon as the last row is read, not when the result is dropped.
    if (session) {
        const std::shared_ptr<OdbcSession> keep = session;
        const std::lock_guard lock(keep->mutex);
        statement.reset();
    }
    statement.reset();
    session.reset();
    onRow = false;
    rowsFetched = 0;
    for (Column& column : columns) {
        column.data = {};
        column.indicators = {};
    }
    rowValues = {};
    textBuffer = {};
}

void ResultSet::Impl::fail(const QString& fallback)
{
    error = odbcDiagnostic(SQL_HANDLE_STMT, statement.get(), fallback);
    if (session) {
        error = describeLockWait(*session, error);
        // The next statement opens a new connection instead of failing on this one.
        if (error.connectionLost)
            session->dead = true;
    }
    finish();
}

QVariant ResultSet::Impl::blockValue(int column) const
{
    const Column& info = columns[size_t(column)];
    const SQLLEN indicator = info.indicators[rowInBlock];
    if (indicator == SQL_NULL_DATA)
        return {};
    const char* cell = info.data.data() + SQLLEN(rowInBlock) * info.elementBytes;
    switch (info.kind) {
    case CellKind::Integer:
        return QVariant(qlonglong(load<qint64>(cell)));
    case CellKind::Double:
        return QVariant(load<double>(cell));
    case CellKind::Timestamp:
    case CellKind::Date:
    case CellKind::Time:
        return info.dateValue(cell);
    case CellKind::Text:
        break;
    }
    return info.textValue(cell, indicator);
}

ResultSet openResultSet(const std::shared_ptr<OdbcSession>& session, const Command& command)
{
    auto impl = std::make_unique<ResultSet::Impl>();
    impl->start(session, command);
    return ResultSet(std::move(impl));
}

ResultSet::ResultSet() = default;
ResultSet::ResultSet(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}
ResultSet::~ResultSet() = default;
ResultSet::ResultSet(ResultSet&&) noexcept = default;
ResultSet& ResultSet::operator=(ResultSet&&) noexcept = default;

bool ResultSet::isOpen() const
{
    return m_impl && m_impl->open;
}

bool ResultSet::next()
{
    if (!m_impl || !m_impl->statement)
        return false;
    Impl& d = *m_impl;
    if (d.blockMode && d.onRow && d.rowInBlock + 1 < d.rowsFetched) {
        ++d.rowInBlock;
        return true;
    }
    if (d.blockMode ? d.fetchBlock() : d.fetchRow())
        return true;
    if (failed() && d.onFailure && !d.failureReported) {
        d.failureReported = true;
        d.onFailure(d.error);
    }
    return false;
}

bool ResultSet::failed() const
{
    if (!isOpen())
        return true;
    return m_impl->error.number != 0 || !m_impl->error.description.isEmpty();
}

void ResultSet::onFetchFailure(std::function<void(const DbError&)> handler)
{
    if (m_impl)
        m_impl->onFailure = std::move(handler);
}

int ResultSet::columnCount() const
{
    return m_impl ? int(m_impl->columns.size()) : 0;
}

QString ResultSet::columnName(int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    return m_impl->columns[size_t(column)].name;
}

int ResultSet::columnIndex(const QString& name) const
{
    for (int i = 0; i < columnCount(); ++i) {
        if (m_impl->columns[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool ResultSet::isNull(int column) const
{
    if (!m_impl || !m_impl->onRow || column < 0 || column >= columnCount())
        return true;
    if (m_impl->blockMode)
        return m_impl->columns[size_t(column)].indicators[m_impl->rowInBlock] == SQL_NULL_DATA;
    return !m_impl->rowValues[size_t(column)].isValid();
}

QVariant ResultSet::value(int column) const
{
    if (!m_impl || !m_impl->onRow || column < 0 || column >= columnCount())
        return {};
    if (m_impl->blockMode)
        return m_impl->blockValue(column);
    return m_impl->rowValues[size_t(column)];
}

bool ResultSet::utf8(int column, QByteArrayView* bytes) const
{
    if (!m_impl || !m_impl->onRow || !m_impl->blockMode || column < 0 || column >= columnCount())
        return false;
    const Column& info = m_impl->columns[size_t(column)];
    if (info.cType != SQL_C_CHAR)
        return false;
    const SQLLEN indicator = info.indicators[m_impl->rowInBlock];
    if (indicator == SQL_NULL_DATA || indicator < 0)
        return false;
    *bytes = QByteArrayView(info.data.data() + SQLLEN(m_impl->rowInBlock) * info.elementBytes, indicator);
    return true;
}

bool ResultSet::utf16(int column, QStringView* text) const
{
    if (!m_impl || !m_impl->onRow || !m_impl->blockMode || column < 0 || column >= columnCount())
        return false;
    const Column& info = m_impl->columns[size_t(column)];
    if (info.cType != SQL_C_WCHAR || info.kind != CellKind::Text)
        return false;
    const SQLLEN indicator = info.indicators[m_impl->rowInBlock];
    if (indicator == SQL_NULL_DATA || indicator < 0)
        return false;
    const char* cell = info.data.data() + SQLLEN(m_impl->rowInBlock) * info.elementBytes;
    *text = QStringView(reinterpret_cast<const char16_t*>(cell), indicator / SQLLEN(sizeof(SQLWCHAR)));
    return true;
}

bool ResultSet::dateTime(int column, QDate* date, QTime* time) const
{
    if (!m_impl || !m_impl->onRow || column < 0 || column >= columnCount())
        return false;
    if (!m_impl->blockMode) {
        const QVariant cell = value(column);
        if (cell.typeId() != QMetaType::QDateTime)
            return false;
        const QDateTime at = cell.toDateTime();
        *date = at.date();
        *time = at.time();
        return true;
    }
    const Column& info = m_impl->columns[size_t(column)];
    if (info.indicators[m_impl->rowInBlock] == SQL_NULL_DATA)
        return false;
    if (info.kind != CellKind::Timestamp && info.kind != CellKind::Date && info.kind != CellKind::Time)
        return false;
    dateParts(info.kind, info.data.data() + SQLLEN(m_impl->rowInBlock) * info.elementBytes, date, time);
    return true;
}

QVariant ResultSet::value(const QString& name) const
{
    return value(columnIndex(name));
}

QString ResultSet::text(int column) const
{
    if (!m_impl || !m_impl->onRow || column < 0 || column >= columnCount())
        return {};
    if (m_impl->blockMode && m_impl->columns[size_t(column)].kind == CellKind::Text) {
        const Column& info = m_impl->columns[size_t(column)];
        const SQLLEN indicator = info.indicators[m_impl->rowInBlock];
        if (indicator == SQL_NULL_DATA)
            return {};
        return info.textValue(info.data.data() + SQLLEN(m_impl->rowInBlock) * info.elementBytes, indicator);
    }
    return value(column).toString();
}

QString ResultSet::text(const QString& name) const
{
    return text(columnIndex(name));
}

const DbError& ResultSet::error() const
{
    static const DbError none;
    return m_impl ? m_impl->error : none;
}

void ResultSet::holdWhileOpen(std::shared_ptr<void> owner)
{
    if (m_impl)
        m_impl->held = std::move(owner);
}
