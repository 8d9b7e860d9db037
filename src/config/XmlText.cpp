/*
 * Parses an XML configuration file into a flat list of elements in document order. It keeps the
 * decoded source text and the character span of every attribute value, so edits can be written
 * back without reformatting anything else. parse detects the encoding, decodes the bytes and has
 * QXmlStreamReader validate the text, then scans it by hand to record elements, parents and
 * attribute spans. setAttribute records each change as a splice keyed by its position in the text;
 * toBytes applies the splices in order and encodes the result in the original encoding. Element
 * lookups rely on descendants following their parent without a gap.
 */
#include "XmlText.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamReader>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// The encoding named by a byte order mark or by the XML declaration; UTF-8 when neither says.
QByteArray detectEncoding(const QByteArray& bytes)
{
    // A byte order mark decides first. A UTF-8 mark is not tested: such a file does not start with
    // "<?xml" and so falls through to the UTF-8 default.
    if (bytes.startsWith("\xFE\xFF"))
        return "UTF-16BE";
    if (bytes.startsWith("\xFF\xFE"))
        return "UTF-16LE";
    if (bytes.startsWith("<?xml")) {
        // Only the declaration is searched, up to "?>" (or the first 200 bytes if it never
        // closes), so an "encoding=" later in the file is never picked up.
        const qsizetype end = bytes.indexOf("?>");
        static const QRegularExpression encoding(uR"(encoding\s*=\s*["']([A-Za-z0-9._-]+)["'])"_s);
        const QRegularExpressionMatch match
            = encoding.match(QString::fromLatin1(bytes.left(end < 0 ? 200 : end)));
        if (match.hasMatch())
            return match.captured(1).toLatin1();
    }
    return "UTF-8";
}

bool isNameChar(QChar c)
{
    // Anything except white space, quotes and the tag delimiters counts as part of a name. The
    // text has already passed validation, so finer name rules are not needed here.
    return !c.isSpace() && c != u'=' && c != u'>' && c != u'/' && c != u'<' && c != u'"' && c != u'\'';
}

int lineOf(const QString& text, qsizetype position)
{
    return int(QStringView(text).left(position).count(u'\n')) + 1;
}

// An attribute value as a parser delivers it: references resolved, white-space characters made blanks.
QString resolve(QStringView raw)
{
    // Builds the value a parser would report: a CR LF pair becomes one blank, e.g. "a\r\nb" -> "a
    // b".
    QString value;
    value.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == u'\r') {
            if (i + 1 < raw.size() && raw.at(i + 1) == u'\n')
                ++i;
            value += u' ';
        } else if (c == u'\n' || c == u'\t') {
            value += u' ';
        } else if (c == u'&') {
            // Runs only on text that QXmlStreamReader accepted, so every '&' has a closing ';'.
            // "&#65;" and "&#x41;" both give 'A'. Any other entity name adds nothing.
            const qsizetype end = raw.indexOf(u';', i);
            const QStringView name = raw.mid(i + 1, end - i - 1);
            if (name == u"lt")
                value += u'<';
            else if (name == u"gt")
                value += u'>';
            else if (name == u"amp")
                value += u'&';
            else if (name == u"quot")
                value += u'"';
            else if (name == u"apos")
                value += u'\'';
            else if (name.startsWith(u"#x"))
                value += QString::fromUcs4(
                    std::array<char32_t, 1> { char32_t(name.mid(2).toUInt(nullptr, 16)) }.data(), 1);
            else if (name.startsWith(u'#'))
                value += QString::fromUcs4(
                    std::array<char32_t, 1> { char32_t(name.mid(1).toUInt()) }.data(), 1);
            i = end;
        } else {
            value += c;
        }
    }
    return value;
}

} // namespace

const XmlText::Attribute* XmlText::Element::attribute(const QString& attributeName) const
{
    for (const Attribute& a : attributes) {
        if (a.name == attributeName)
            return &a;
    }
    return nullptr;
}

bool XmlText::parse(const QByteArray& bytes, QString* error)
{
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // All state is reset first, so a failed parse keeps no part of an earlier document.
    m_text.clear();
    m_elements.clear();
    m_edits.clear();
    m_changed = false;

    m_encoding = detectEncoding(bytes);
    const std::optional<QStringConverter::Encoding> known
        = QStringConverter::encodingForName(m_encoding.constData());
    // An encoding Qt knows by enum is used directly; any other is tried by name, which may give an
    // invalid decoder.
    QStringDecoder decoder = known
        ? QStringDecoder(*known, QStringConverter::Flag::ConvertInitialBom)
        : QStringDecoder(m_encoding.constData(), QStringConverter::Flag::ConvertInitialBom);
    if (!decoder.isValid())
        return fail(u"The encoding %1 is not supported."_s.arg(QString::fromLatin1(m_encoding)));
    m_text = decoder.decode(bytes);
    if (decoder.hasError())
        return fail(u"The file is not valid %1 text."_s.arg(QString::fromLatin1(m_encoding)));
    {
        // The whole text is validated first; the hand scan below assumes well-formed input and
        // does not catch every error.
        QXmlStreamReader reader(m_text);
        while (!reader.atEnd())
            reader.readNext();
        if (reader.hasError())
            return fail(u"%1 (line %2, column %3)"_s.arg(reader.errorString())
                            .arg(reader.lineNumber())
                            .arg(reader.columnNumber()));
    }

    const QString& t = m_text;
    const qsizetype n = t.size();
    // A stack of indexes of elements whose end tag has not yet been seen; its top is the parent of
    // the next start tag.
    QList<int> open;
    qsizetype pos = 0;
    const auto skipPast = [&](const QString& end) {
        const qsizetype found = t.indexOf(end, pos);
        pos = found < 0 ? n : found + end.size();
    };
    while (pos < n) {
        if (t.at(pos) != u'<') {
            const qsizetype next = t.indexOf(u'<', pos);
            pos = next < 0 ? n : next;
            continue;
        }
        // Processing instructions, comments and CDATA are skipped whole, so a '<' inside them is
        // never taken for a tag.
        if (QStringView(t).mid(pos).startsWith(u"<?")) {
            skipPast(u"?>"_s);
        } else if (QStringView(t).mid(pos).startsWith(u"<!--")) {
            skipPast(u"-->"_s);
        } else if (QStringView(t).mid(pos).startsWith(u"<![CDATA[")) {
            skipPast(u"]]>"_s);
        } else if (QStringView(t).mid(pos).startsWith(u"<!")) {
            // A document type declaration, possibly with an internal subset in brackets.
            int depth = 0;
            // Brackets are counted so that a '>' inside the internal subset does not end the
            // declaration.
            for (++pos; pos < n; ++pos) {
                if (t.at(pos) == u'[')
                    ++depth;
                else if (t.at(pos) == u']')
                    --depth;
                else if (t.at(pos) == u'>' && depth <= 0)
                    break;
            }
            ++pos;
        } else if (QStringView(t).mid(pos).startsWith(u"</")) {
            if (open.isEmpty())
                return fail(u"An end tag without a start tag (line %1)."_s.arg(lineOf(t, pos)));
            open.removeLast();
            skipPast(u">"_s);
        } else {
            Element element;
            element.parent = open.isEmpty() ? -1 : open.constLast();
            ++pos;
            const qsizetype nameStart = pos;
            while (pos < n && isNameChar(t.at(pos)))
                ++pos;
            element.name = t.mid(nameStart, pos - nameStart);
            bool empty = false;
            // Each pass skips white space, then either ends the tag or reads one name and its
            // quoted value.
            while (pos < n) {
                // The position just after the previous attribute's closing quote, or after the
                // name, before any white space. In <a x="1" /> it lies right after "1", so an
                // attribute added later is spliced in as <a x="1" y="2" />.
                const qsizetype afterLast = pos;
                while (pos < n && t.at(pos).isSpace())
                    ++pos;
                if (pos >= n)
                    break;
                if (t.at(pos) == u'/' || t.at(pos) == u'>') {
                    element.attributesEnd = afterLast;
                    empty = t.at(pos) == u'/';
                    skipPast(u">"_s);
                    break;
                }
                Attribute attribute;
                const qsizetype attributeStart = pos;
                while (pos < n && isNameChar(t.at(pos)))
                    ++pos;
                attribute.name = t.mid(attributeStart, pos - attributeStart);
                // Skips the '=' and any blanks up to the opening quote. The quote kind is kept so
                // that edits use the same one.
                while (pos < n && t.at(pos) != u'"' && t.at(pos) != u'\'')
                    ++pos;
                if (pos >= n)
                    break;
                attribute.quote = t.at(pos);
                // valueStart and valueEnd bound the raw value inside the quotes, excluding them;
                // this is the span that setAttribute replaces.
                attribute.valueStart = ++pos;
                const qsizetype close = t.indexOf(attribute.quote, pos);
                if (close < 0)
                    return fail(
                        u"An attribute value without its closing quote (line %1)."_s.arg(lineOf(t, pos)));
                attribute.valueEnd = close;
                attribute.value = resolve(QStringView(t).mid(pos, close - pos));
                pos = close + 1;
                element.attributes.append(attribute);
            }
            if (element.parent < 0 && !m_elements.isEmpty())
                return fail(u"More than one document element (line %1)."_s.arg(lineOf(t, nameStart)));
            m_elements.append(element);
            // A self-closing element never gets an end tag, so it is not pushed.
            if (!empty)
                open.append(int(m_elements.size() - 1));
        }
    }
    if (m_elements.isEmpty())
        return fail(u"The file holds no element."_s);
    return true;
}

bool XmlText::isBelow(int element, int ancestor) const
{
    // Walks up the parent chain; an element is not below itself.
    for (int e = m_elements.value(element).parent; e >= 0; e = m_elements.at(e).parent) {
        if (e == ancestor)
            return true;
    }
    return false;
}

int XmlText::firstElement(int parent, const QString& tag) const
{
    if (parent < 0)
        return -1;
    for (int e = parent + 1; e < m_elements.size(); ++e) {
        if (!isBelow(e, parent))
            break; // elements are in document order: the parent's descendants follow it without a gap
        if (m_elements.at(e).name == tag)
            return e;
    }
    return -1;
}

int XmlText::elementAt(const QStringList& path) const
{
    int element = root();
    // Each tag is searched among all descendants of the previous match, not only its children. A
    // -1 at any step stays -1, since firstElement returns -1 for a negative parent, and an empty
    // path gives root().
    for (const QString& tag : path)
        element = firstElement(element, tag);
    return element;
}

QString XmlText::escape(const QString& value, QChar quote) const
{
    // Outside the UTF encodings, characters above U+007F become numeric references, e.g. 'é' ->
    // "&#233;".
    const bool unicode = m_encoding.startsWith("UTF") || m_encoding.startsWith("utf");
    QString out;
    for (const char32_t c : value.toUcs4()) {
        switch (c) {
        case U'&':
            out += u"&amp;"_s;
            break;
        case U'<':
            out += u"&lt;"_s;
            break;
        case U'>':
            out += u"&gt;"_s;
            break;
        // Tab, LF and CR are written as references because literal ones would be read back as
        // blanks, as resolve shows.
        case U'\t':
            out += u"&#9;"_s;
            break;
        case U'\n':
            out += u"&#10;"_s;
            break;
        case U'\r':
            out += u"&#13;"_s;
            break;
        default:
            // Only the quote that delimits this attribute needs escaping; the other kind is left
            // as it is.
            if (c == quote.unicode())
                out += quote == u'"' ? u"&quot;"_s : u"&apos;"_s;
            else if (!unicode && c > 0x7F)
                out += u"&#%1;"_s.arg(uint(c));
            else
                out += QString::fromUcs4(&c, 1);
        }
    }
    return out;
}

bool XmlText::setAttribute(int element, const QString& name, const QString& value)
{
    if (element < 0 || element >= m_elements.size())
        return false;
    Element& e = m_elements[element];
    for (Attribute& a : e.attributes) {
        if (a.name != name)
            continue;
        // An equal value records nothing and leaves changed() as it was.
        if (a.value == value)
            return false;
        a.value = value;
        m_changed = true;
        // Keyed by the value's start, so setting the same attribute again replaces its earlier
        // splice. Added attributes have no span in the text; toBytes writes them from their
        // current value.
        if (!a.added)
            m_edits.insert(a.valueStart, { a.valueEnd, escape(value, a.quote) });
        return true;
    }
    // An unknown name is appended as an added attribute in double quotes, to be placed at
    // attributesEnd.
    m_changed = true;
    Attribute added;
    added.name = name;
    added.value = value;
    added.quote = u'"';
    added.added = true;
    added.valueStart = added.valueEnd = e.attributesEnd;
    e.attributes.append(added);
    return true;
}

QByteArray XmlText::toBytes() const
{
    // Copied so that repeated calls do not pile up the insertions.
    QMap<qsizetype, std::pair<qsizetype, QString>> edits = m_edits;
    // New attributes go after the last attribute of their start tag, in the order they were set.
    for (const Element& e : m_elements) {
        QString inserted;
        for (const Attribute& a : e.attributes) {
            if (a.added)
                inserted += u' ' + a.name + u"=\""_s + escape(a.value, u'"') + u'"';
        }
        if (!inserted.isEmpty())
            edits.insert(e.attributesEnd, { e.attributesEnd, inserted });
    }
    QString out;
    out.reserve(m_text.size());
    qsizetype pos = 0;
    // QMap iterates in position order, so copying the gaps between splices rebuilds the text front
    // to back. Example: a value spanning 10..13 and replaced by "abc" copies 0..10, writes "abc",
    // then resumes at 13.
    for (auto it = edits.cbegin(); it != edits.cend(); ++it) {
        out += QStringView(m_text).mid(pos, it.key() - pos);
        out += it->second;
        pos = it->first;
    }
    out += QStringView(m_text).mid(pos);
    const std::optional<QStringConverter::Encoding> known
        = QStringConverter::encodingForName(m_encoding.constData());
    // Encoded with the same encoding and flag that parse used to decode, so the file keeps its
    // encoding.
    QStringEncoder encoder = known
        ? QStringEncoder(*known, QStringConverter::Flag::ConvertInitialBom)
        : QStringEncoder(m_encoding.constData(), QStringConverter::Flag::ConvertInitialBom);
    return encoder.encode(out);
}

QString XmlText::firstUnholdable(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Accepts the XML 1.0 character ranges: tab, LF, CR, U+0020..U+D7FF and U+E000..U+FFFD. A
        // high surrogate followed by a low surrogate counts as one character.
        if (c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD))
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        // Any other code unit is reported in upper-case hex, padded to four digits: a lone U+0001
        // gives "U+0001", and U+FFFE or an unpaired surrogate is reported as it stands.
        return QStringLiteral("U+%1").arg(uint(c), 4, 16, QChar(u'0')).toUpper();
    }
    // An empty result means every character can be written.
    return {};
}
