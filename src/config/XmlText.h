#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// An XML file kept as the text it was read from. Elements and attributes are found in document
// order, and a changed attribute value is written back in place of the old one, so that the file
// keeps its order of attributes, its comments, blanks and line ends, byte for byte apart from the
// changed values.
class XmlText {
public:
    struct Attribute {
        QString name;
        QString value; // with entity references resolved
        qsizetype valueStart = 0; // the raw value between the quotes, as offsets into the text
        qsizetype valueEnd = 0;
        QChar quote;
        bool added = false; // not in the file as read
    };
    struct Element {
        QString name;
        int parent = -1;
        QList<Attribute> attributes;
        qsizetype attributesEnd = 0; // where a new attribute goes: after the last one, before "/>" or ">"

        const Attribute* attribute(const QString& attributeName) const;
    };

    // The first character XML 1.0 cannot hold (anything but tab, line feed, carriage return,
    // U+0020 to U+D7FF, U+E000 to U+FFFD and whole surrogate pairs), as "U+0001"; empty when it
    // holds them all.
    static QString firstUnholdable(const QString& text);

    // Reads and checks the file; error receives a description with the line when it is not
    // well-formed enough to be edited in place.
    bool parse(const QByteArray& bytes, QString* error = nullptr);

    const QList<Element>& elements() const { return m_elements; }
    // The document element, or -1.
    int root() const { return m_elements.isEmpty() ? -1 : 0; }
    // The first element of a tag name below an element (any depth, document order), or -1.
    int firstElement(int parent, const QString& tag) const;
    // The element reached from the document element by a path of tag names, each searched as above.
    int elementAt(const QStringList& path) const;
    bool isBelow(int element, int ancestor) const;

    // Sets an attribute's value; a new attribute is appended to the element's start tag. Returns
    // whether the stored value changed.
    bool setAttribute(int element, const QString& name, const QString& value);
    bool changed() const { return m_changed; }

    // The text with every change made, in the file's own encoding.
    QByteArray toBytes() const;

private:
    QString escape(const QString& value, QChar quote) const;

    QString m_text;
    QByteArray m_encoding;
    QList<Element> m_elements;
    QMap<qsizetype, std::pair<qsizetype, QString>> m_edits; // value start -> (value end, new raw value)
    bool m_changed = false;
};
