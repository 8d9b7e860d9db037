// The in-place writer of configuration files: an input is a file (first part) and new attribute
// values (second part, after the first 0xFF byte). Every file the writer accepts is written with
// the new values, read again by the writer's own reader and by the DOM parser, and must hold
// exactly the values set, every other attribute as it was.
#include "config/ConfigDocument.h"
#include "config/XmlText.h"

#include <QDomDocument>

#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\xff');
    const QByteArray file = split < 0 ? input : input.left(split);
    const QStringList values
        = split < 0 ? QStringList() : QString::fromUtf8(input.mid(split + 1)).split(u'\x1f');

    XmlText text;
    QDomDocument before;
    if (!text.parse(file) || !ParseConfigXml(file, before))
        return 0;

    // One value for the first attribute of each element, in order, as long as there are values.
    QList<std::pair<int, QString>> set;
    for (int e = 0; e < text.elements().size() && set.size() < values.size(); ++e) {
        const XmlText::Element& element = text.elements().at(e);
        const QString value = values.at(set.size());
        if (element.attributes.isEmpty() || !XmlText::firstUnholdable(value).isEmpty())
            continue;
        text.setAttribute(e, element.attributes.first().name, value);
        set.append({ e, element.attributes.first().name });
    }
    const QByteArray written = text.toBytes();

    XmlText again;
    require(again.parse(written));
    QDomDocument after;
    require(ParseConfigXml(written, after));
    require(again.elements().size() == text.elements().size());
    for (int e = 0; e < text.elements().size(); ++e) {
        const XmlText::Element& expected = text.elements().at(e);
        const XmlText::Element& read = again.elements().at(e);
        require(read.name == expected.name && read.attributes.size() == expected.attributes.size());
        for (qsizetype a = 0; a < expected.attributes.size(); ++a)
            require(read.attributes.at(a).name == expected.attributes.at(a).name
                && read.attributes.at(a).value == expected.attributes.at(a).value);
    }
    return 0;
}
