/*
 * Packs a row's cell texts into one UTF-8 byte array joined by Separator, and reads cells back out
 * by scanning for it. Every write drops Separator from its input, so that byte only ever marks a
 * cell border. Writer grows one buffer for many rows: startColumn puts Separator before each
 * column but the first, the write calls fill the current column, and take copies or finish views
 * the row before resetting for the next row.
 */
#include "PackedRow.h"

namespace PackedRow {

char* Writer::reserve(qsizetype bytes)
{
    if (m_buffer.size() < m_size + bytes)
        m_buffer.resize(qMax(2 * m_buffer.size(), m_size + bytes + 256));
    return m_buffer.data() + m_size;
}

void Writer::startColumn()
{
    if (!m_empty) {
        char* out = reserve(1);
        *out++ = Separator;
        commit(out);
    }
    m_empty = false;
}

// UTF-16 to UTF-8 without the separator; an unpaired surrogate becomes the replacement character.
void Writer::write(QStringView text)
{
    // Three bytes per UTF-16 unit covers the worst case: a BMP character needs at most three
    // bytes, and a surrogate pair's four bytes fit in the six reserved for its two units.
    char* out = reserve(3 * text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        if (code < 0x80) {
            if (code != char32_t(Separator))
                *out++ = char(code);
            continue;
        }
        // A valid surrogate pair combines into one code point; a lone surrogate becomes U+FFFD.
        if (QChar::isHighSurrogate(code) && i + 1 < text.size()
            && QChar::isLowSurrogate(text[i + 1].unicode()))
            code = QChar::surrogateToUcs4(char16_t(code), text[++i].unicode());
        else if (QChar::isSurrogate(code))
            code = QChar::ReplacementCharacter;
        if (code < 0x800) {
            *out++ = char(0xC0 | (code >> 6));
        } else if (code < 0x10000) {
            *out++ = char(0xE0 | (code >> 12));
            *out++ = char(0x80 | ((code >> 6) & 0x3F));
        } else {
            *out++ = char(0xF0 | (code >> 18));
            *out++ = char(0x80 | ((code >> 12) & 0x3F));
            *out++ = char(0x80 | ((code >> 6) & 0x3F));
        }
        *out++ = char(0x80 | (code & 0x3F));
    }
    commit(out);
}

void Writer::write(QByteArrayView utf8)
{
    char* out = reserve(utf8.size());
    for (char byte : utf8) {
        if (byte != Separator)
            *out++ = byte;
    }
    commit(out);
}

void Writer::write(qint64 value)
{
    // Digits come out lowest first and are copied back reversed; 24 bytes hold the 20 digits of
    // any 64-bit magnitude.
    char digits[24];
    int n = 0;
    // Negation is done in unsigned arithmetic so that the lowest qint64 does not overflow.
    quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    char* out = reserve(n + 1);
    if (value < 0)
        *out++ = '-';
    while (n > 0)
        *out++ = digits[--n];
    commit(out);
}

QByteArray Writer::take()
{
    QByteArray row(m_buffer.constData(), m_size);
    m_size = 0; // the buffer keeps its capacity for the next row
    m_empty = true;
    return row;
}

QByteArrayView Writer::finish()
{
    // The view points into the kept buffer, so it reads correctly only until the next write reuses
    // that buffer.
    const QByteArrayView row(m_buffer.constData(), m_size);
    m_size = 0;
    m_empty = true;
    return row;
}

QByteArray pack(const QStringList& texts)
{
    Writer writer;
    for (const QString& text : texts)
        writer.append(text);
    return writer.take();
}

QByteArrayView cell(QByteArrayView packed, int index)
{
    qsizetype start = 0;
    for (int i = 0; i < index; ++i) {
        // Skips index separators; a row with fewer cells gives an empty view.
        start = packed.indexOf(Separator, start);
        if (start < 0)
            return {};
        ++start;
    }
    qsizetype end = packed.indexOf(Separator, start);
    if (end < 0)
        end = packed.size();
    return packed.sliced(start, end - start);
}

void cells(QByteArrayView packed, std::vector<QByteArrayView>& out)
{
    // Even an empty packed row yields one empty cell.
    out.clear();
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = packed.indexOf(Separator, start);
        if (end < 0) {
            out.push_back(packed.sliced(start));
            return;
        }
        out.push_back(packed.sliced(start, end - start));
        start = end + 1;
    }
}

QString column(QByteArrayView packed, int index)
{
    const QByteArrayView bytes = cell(packed, index);
    return QString::fromUtf8(bytes.data(), bytes.size());
}

QStringList columns(QByteArrayView packed)
{
    std::vector<QByteArrayView> parts;
    cells(packed, parts);
    QStringList texts;
    texts.reserve(qsizetype(parts.size()));
    for (const QByteArrayView part : parts)
        texts << QString::fromUtf8(part.data(), part.size());
    return texts;
}

} // namespace PackedRow
