/*
 * Reads and writes the configuration files behind the options dialog, the configuration path
 * setting and the data configuration editor. Each writer loads the file afresh and finds its
 * element by a tag path. It checks that every target attribute already exists and that each value
 * can be held by the file, all before changing anything, and it saves only when something changed.
 * readDataConfig flattens the database-configuration subtree into rows holding deciphered values.
 * saveDataConfig matches those rows back to the file by element position and name.
 */
#include "SettingsFiles.h"

#include "ConfigDocument.h"
#include "Cool.h"
#include "SchemaMap.h"
#include "XmlText.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The attribute that tags the tree's working copy; it is never shown.
const QString TreeKeyAttribute = u"UnID_trv_node_val_22134"_s;

QString loadFailure(const ConfigDocument& document, bool local)
{
    return (local ? u"There was a problem in loading local configuration file "_s
                  : u"There was a problem in loading configuration file "_s)
        + document.path() + u": \n1: "_s + document.errorString();
}

QString missing(const QString& what, const QString& path)
{
    // Only the file name, not the full path, appears in this message.
    return u"One or more "_s + what + u" could not be found in "_s + QFileInfo(path).fileName()
        + u". Please check your configuration file before continuing."_s;
}

// Sets attributes of one element found by its path, each only when it differs, and saves.
ConfigWrite setValues(const QString& path, bool local, const QStringList& elementPath,
    const QList<std::pair<QString, QString>>& values)
{
    ConfigDocument document;
    // A load failure is the only case that sets unreadable to true.
    if (!document.load(path))
        return { ConfigWrite::Failed, loadFailure(document, local), true };
    const int element = document.text().elementAt(elementPath);
    // elementAt gives -1 when any tag on the path is absent.
    if (element < 0)
        return { ConfigWrite::Failed, missing(u"elements"_s, path) };
    // Every attribute is checked before any is set, so a missing one leaves the file unwritten.
    for (const auto& [attribute, value] : values) {
        if (!document.text().elements().at(element).attribute(attribute))
            return { ConfigWrite::Failed, missing(u"attribute values"_s, path) };
    }
    // A character that XML cannot hold would leave a file no parser reads, the program's included.
    for (const auto& [attribute, value] : values) {
        const QString bad = XmlText::firstUnholdable(value);
        if (!bad.isEmpty())
            return { ConfigWrite::Failed,
                u"The value for "_s + attribute
                    + u" holds a character that a configuration file cannot hold ("_s + bad
                    + u"). Nothing was written to "_s + path + u'.' };
    }
    for (const auto& [attribute, value] : values)
        document.setAttribute(elementPath, attribute, value);
    // When no value differed, the result is Unchanged and nothing is saved.
    if (!document.changed())
        return {};
    if (!document.saveIfChanged())
        return { ConfigWrite::Failed, saveFailureText(document.lastSaveResult()) };
    return { ConfigWrite::Saved, {} };
}

} // namespace

namespace SettingsFiles {

ConfigWrite saveLicensePasswordDisplay(const QString& configPath, qint16 display)
{
    // The display value is stored as decimal text, e.g. 1 becomes "1".
    return setValues(configPath, false, { u"options"_s, u"license-password"_s },
        { { u"display"_s, QString::number(display) } });
}

ConfigWrite saveStartupWindow(const QString& localConfigPath, qint16 startLastWindow, qint16 windowId)
{
    // Both values go through a single load and save.
    return setValues(localConfigPath, true, { u"local-options"_s, u"startup-window"_s },
        { { u"start-last-window"_s, QString::number(startLastWindow) },
            { u"window-id"_s, QString::number(windowId) } });
}

ConfigWrite saveConfigFilePath(const QString& localConfigPath, const QString& configPath)
{
    return setValues(localConfigPath, true, { u"configuration-file"_s }, { { u"file-path"_s, configPath } });
}

bool readDataConfig(const QString& configPath, QList<DataConfigNode>* nodes, QString* error)
{
    // Cleared first. Every failure comes before the first append, so a failing call leaves the
    // list empty rather than partial.
    nodes->clear();
    ConfigDocument document;
    if (!document.load(configPath)) {
        *error = loadFailure(document, false);
        return false;
    }
    const XmlText& text = document.text();
    const int top = text.elementAt({ u"database-configuration"_s });
    if (top < 0) {
        *error = missing(u"elements"_s, configPath);
        return false;
    }
    // Indexed by element position, with -1 for elements outside the subtree. In document order a
    // parent always comes before its children, so its depth is set before they need it.
    QList<int> depths(text.elements().size(), -1);
    depths[top] = 0;
    nodes->append({ top, u"database-configuration"_s, false, {}, 0, {} });
    // The subtree's elements follow top without a gap, so the scan stops at the first one that is
    // not below it. Example: database-configuration gets depth 0, a table element depth 1, and
    // that table's attributes depth 2.
    for (int e = top + 1; e < text.elements().size() && text.isBelow(e, top); ++e) {
        const XmlText::Element& element = text.elements().at(e);
        const int depth = depths.at(element.parent) + 1;
        depths[e] = depth;
        nodes->append({ e, element.name, false, {}, depth, {} });
        // An element's attributes come before its child elements, as the file writes them.
        for (const XmlText::Attribute& attribute : element.attributes) {
            // The tree's own tag attribute is skipped, so it is never shown or written back.
            if (attribute.name == TreeKeyAttribute)
                continue;
            const QString value = Cool::Decipher(attribute.value, Cool::ConfigPassPhrase);
            // value and original start out equal; only rows where the editor made them differ are
            // written.
            nodes->append({ e, attribute.name, true, value, depth + 1, value });
        }
        // The history's names the element leaves out keep their defaults, shown as such.
        if (element.name == SchemaMap::historyElement().element) {
            for (const QString& attribute : SchemaMap::historyElement().attributes) {
                if (element.attribute(attribute))
                    continue;
                const QString value = SchemaMap::historyDefault(attribute);
                // Absent rows have no element position, so saveDataConfig skips them and their
                // defaults are never written.
                nodes->append({ DataConfigNode::Absent, attribute, true, value, depth + 1, value });
            }
        }
    }
    // A file without the history's element uses its default names: they are shown (and tested)
    // as any other, but there is no element to write a change into.
    const SchemaMap::TableElement& history = SchemaMap::historyElement();
    // firstElement searches every descendant of top, not only direct children.
    if (text.firstElement(top, history.element) < 0) {
        // Depths 1 and 2 place the element and its attributes as if it were a direct child of
        // database-configuration.
        nodes->append({ DataConfigNode::Absent, history.element, false, {}, 1, {} });
        for (const QString& attribute : history.attributes) {
            const QString value = SchemaMap::historyDefault(attribute);
            nodes->append({ DataConfigNode::Absent, attribute, true, value, 2, value });
        }
    }
    return true;
}

ConfigWrite saveDataConfig(const QString& configPath, const QList<DataConfigNode>& nodes)
{
    ConfigDocument document;
    if (!document.load(configPath))
        return { ConfigWrite::Failed, loadFailure(document, false), true };
    XmlText& text = document.text();
    for (const DataConfigNode& node : nodes) {
        if (node.element == DataConfigNode::Absent)
            continue;
        // The file may have been changed by someone else since the tree was read.
        if (node.element < 0 || node.element >= text.elements().size()
            || (!node.isAttribute && text.elements().at(node.element).name != node.name))
            return { ConfigWrite::Failed, missing(u"elements"_s, configPath) };
        // Element rows and unedited attributes have nothing to write.
        if (!node.isAttribute || node.value == node.original)
            continue;
        const XmlText::Element& element = text.elements().at(node.element);
        const XmlText::Attribute* stored = element.attribute(node.name);
        if (!stored)
            return { ConfigWrite::Failed, missing(u"attribute values"_s, configPath) };
        // The comparison is made on the deciphered value, so a value that already equals the
        // file's value is not rewritten.
        if (Cool::Decipher(stored->value, Cool::ConfigPassPhrase) == node.value)
            continue;
        // An empty value is stored as an empty attribute rather than enciphered.
        text.setAttribute(node.element, node.name,
            node.value.isEmpty() ? QString() : Cool::Encipher(node.value, Cool::ConfigPassPhrase));
    }
    if (!text.changed())
        return {};
    // The whole document is written back; only the attribute values that were set differ from the
    // text as read.
    const SafeFileWriter::Result saved = SaveConfigBytes(document.bytes(), configPath);
    if (!saved)
        return { ConfigWrite::Failed, saveFailureText(saved) };
    return { ConfigWrite::Saved, {} };
}

} // namespace SettingsFiles
