// The XML form shared by the settings file and the project files: UTF-8, no XML
// declaration, no layout whitespace, the root element first and the comment
// "SW_VERSION = 1.001" after it as the last node. A reader takes the document's
// first node as the root, so a file that begins with a declaration or a comment
// has no usable root and every value takes its default.
#pragma once

#include <stdexcept>
#include <string_view>

#include <QString>
#include <pugixml.hpp>

namespace qs480 {

inline constexpr const char* Xml_Version_Comment = "SW_VERSION = 1.001";

// A file that exists but is not well-formed XML.
class XmlError : public std::runtime_error {
public:
    XmlError(const QString& path, const QString& description, std::ptrdiff_t offset);
    const QString& path() const { return m_path; }
    QString message() const { return QString::fromStdString(what()); }

private:
    QString m_path;
};

// Loads `path` into `doc`. Returns false when the file does not exist; throws
// XmlError when it cannot be read or is not well-formed.
bool loadXmlFile(pugi::xml_document& doc, const QString& path);

// The document's first node when it is an element, else a null node.
pugi::xml_node firstNodeRoot(const pugi::xml_document& doc);

// Clears `doc` and starts the shared form: returns the new root element, with the
// version comment already placed after it.
pugi::xml_node startProjectDocument(pugi::xml_document& doc, const char* rootName);

// The document as the program writes it: raw, no declaration.
QByteArray xmlBytes(const pugi::xml_document& doc);

// Writes `doc` atomically to `path`; throws FileError.
void saveXmlFile(const pugi::xml_document& doc, const QString& path);

// Appends <name>value</name>; an empty value gives an element without text.
pugi::xml_node appendTextElement(pugi::xml_node parent, const char* name, const QString& value);

// Text of a node or attribute as a QString (UTF-8).
inline QString xmlText(const char* utf8) { return QString::fromUtf8(utf8); }

// The flag rules: only exactly "1" (settings, parameter file) or "Y" (lists) is set.
inline bool isFlagOne(std::string_view text) { return text == "1"; }
inline bool isFlagY(std::string_view text) { return text == "Y"; }

} // namespace qs480
