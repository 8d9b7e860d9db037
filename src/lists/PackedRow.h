#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

// A list row's texts as one UTF-8 string, columns separated by the unit separator (0x1F). Long lists
// keep their rows this way: a fraction of the size of separate strings, decoded only when shown.
// Sort and export read the cells as bytes through cell() and cells(), without decoding them.
namespace PackedRow {

inline constexpr char Separator = '\x1f';

// Builds rows one after another in a buffer that keeps its capacity, so that each finished row
// costs one allocation of its exact size. A separator inside a text is dropped, so that the
// columns stay in place.
class Writer {
public:
    // A column of one text.
    void append(QStringView text)
    {
        startColumn();
        write(text);
    }
    void appendUtf8(QByteArrayView text)
    {
        startColumn();
        write(text);
    }
    void appendNumber(qint64 value)
    {
        startColumn();
        write(value);
    }

    // A column written in parts.
    void startColumn();
    void write(QStringView text);
    void write(QByteArrayView utf8);
    void write(qint64 value);

    // Ends the row and returns it; the writer starts the next one.
    QByteArray take();
    // Ends the row and returns its bytes, valid until the next row is written; saves a copy when
    // the row is copied elsewhere at once.
    QByteArrayView finish();

private:
    // Room for up to the given bytes at the end; commit() says how many were written.
    char* reserve(qsizetype bytes);
    void commit(char* end) { m_size = end - m_buffer.data(); }

    QByteArray m_buffer;
    qsizetype m_size = 0;
    bool m_empty = true;
};

QByteArray pack(const QStringList& texts);

// The one reader of the format: a column's UTF-8 bytes, empty past the last column.
QByteArrayView cell(QByteArrayView packed, int index);
// Every column's bytes, in order, into cells (cleared first).
void cells(QByteArrayView packed, std::vector<QByteArrayView>& out);

// Decoded, for showing.
QString column(QByteArrayView packed, int index);
QStringList columns(QByteArrayView packed);

} // namespace PackedRow
