// The text table: every caption, hint, column header and message of the program,
// addressed by a fixed index. It is filled with the built-in English texts and a
// language file ("<Language>.lng") may then replace any entry by its index.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qs480 {

inline constexpr int Text_Count = 5400;

class TextTable {
public:
    TextTable();

    const QString& at(int index) const;  // index 0 to Text_Count - 1
    void set(int index, const QString& text);
    int size() const { return static_cast<int>(m_entries.size()); }

    // Empties the table and fills it with the 5400 built-in English entries.
    void Build_English_Table();
    // Overlays a language file onto the table. Returns false when the file cannot be read.
    bool Apply_Language_File(const QString& path);
    // Overlays the text of a language file (raw bytes, encoding from its byte-order mark).
    void applyLanguageText(const QByteArray& bytes);

private:
    QStringList m_entries;
};

// The application-wide table.
TextTable& Text_Table();
inline const QString& Text(int index) { return Text_Table().at(index); }

// Builds the English table, then applies `languageDir`/`currentLanguage`.lng; when that
// file does not exist, `currentLanguage` becomes "English" and English.lng is applied
// if present.
void Load_Language(TextTable& table, const QString& languageDir, QString& currentLanguage);

// Decodes a language file: a byte-order mark selects UTF-8 or UTF-16 LE/BE; without
// one the system's 8-bit code page is used (UTF-8 on a UTF-8 locale).
QString decodeLanguageFile(const QByteArray& bytes);

// The whole table in the language-file format, one "STR<index> = ¶<text>¶" line each.
QString tableAsLanguageFile(const TextTable& table);

} // namespace qs480
