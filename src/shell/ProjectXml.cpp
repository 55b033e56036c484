/*
 * Reads, builds and writes the project's XML files with pugixml. Loading keeps declarations and
 * comments as nodes, and new documents put the root element first. Saving writes raw UTF-8 without
 * a declaration through the atomic file writer.
 */
#include "shell/ProjectXml.h"

#include <sstream>

#include <QFile>
#include <QFileInfo>

#include "shell/AtomicFile.h"

namespace qs480 {

XmlError::XmlError(const QString& path, const QString& description, std::ptrdiff_t offset)
    : std::runtime_error(QStringLiteral("%1: not a well-formed XML file (%2 at byte %3)")
                             .arg(path, description)
                             .arg(offset)
                             .toStdString())
    , m_path(path)
{
}

bool loadXmlFile(pugi::xml_document& doc, const QString& path)
{
    // Resetting first means a missing file leaves an empty document behind the false result.
    doc.reset();
    QFile file(path);
    if (!file.exists())
        return false;
    // An existing file that cannot be opened is an error, reported at byte 0.
    if (!file.open(QIODevice::ReadOnly))
        throw XmlError(path, file.errorString(), 0);
    const QByteArray bytes = file.readAll();
    // Declarations and comments are kept as nodes so that "the first node" is
    // what the file really begins with.
    // A value of only blanks is a value: keep whitespace text that is an element's only child.
    const unsigned options =
        pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_ws_pcdata_single;
    const pugi::xml_parse_result result =
        doc.load_buffer(bytes.constData(), static_cast<std::size_t>(bytes.size()), options, pugi::encoding_auto);
    if (!result)
        throw XmlError(path, QString::fromUtf8(result.description()), result.offset);
    return true;
}

pugi::xml_node firstNodeRoot(const pugi::xml_document& doc)
{
    const pugi::xml_node first = doc.first_child();
    // A file that begins with a declaration or a comment has no root by this rule.
    return first.type() == pugi::node_element ? first : pugi::xml_node();
}

pugi::xml_node startProjectDocument(pugi::xml_document& doc, const char* rootName)
{
    doc.reset();
    pugi::xml_node root = doc.append_child(rootName);
    // The version comment follows the root as a sibling, so the root stays the first node.
    doc.append_child(pugi::node_comment).set_value(Xml_Version_Comment);
    return root;
}

QByteArray xmlBytes(const pugi::xml_document& doc)
{
    std::ostringstream out;
    // With no indentation and no declaration, a reload through firstNodeRoot finds the root
    // element first.
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    const std::string s = out.str();
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

void saveXmlFile(const pugi::xml_document& doc, const QString& path)
{
    writeFileAtomically(path, xmlBytes(doc));
}

} // namespace qs480

namespace qs480 {

pugi::xml_node appendTextElement(pugi::xml_node parent, const char* name, const QString& value)
{
    pugi::xml_node node = parent.append_child(name);
    // An empty value leaves the element with no text child.
    if (!value.isEmpty())
        node.text().set(value.toUtf8().constData());
    return node;
}

} // namespace qs480
