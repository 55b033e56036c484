/*
 * Holds the program's texts in a table of Text_Count strings and fills it from language-file text.
 * Build_English_Table resets every entry to a single blank and then overlays the English file
 * built into the resources. Apply_Language_File or applyLanguageText can then overlay further
 * files line by line through applyLine, which sets only the indexes a line names. Load_Language
 * runs both steps for the chosen language, and tableAsLanguageFile writes the table back in the
 * same line format.
 */
#include "text/ULanguage.h"

#include <algorithm>

#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>

#include "shell/IntText.h"

// The built-in texts are a resource of this static library; it must be registered
// by hand, outside any namespace.
static void initTextResources() { Q_INIT_RESOURCE(text); }

namespace qs480 {
namespace {

const QString Blank = QStringLiteral(" ");
const QChar Pilcrow(0x00B6);

// Space and every control character below it count as blanks, tabs included.
bool isTrimmable(QChar c) { return c.unicode() <= 0x20; }

// Removes blanks and control characters at both ends.
QStringView trimmed(QStringView s)
{
    qsizetype begin = 0, end = s.size();
    while (begin < end && isTrimmable(s[begin]))
        ++begin;
    while (end > begin && isTrimmable(s[end - 1]))
        --end;
    return s.mid(begin, end - begin);
}

// Loaded once, on first use; the resource must be registered before the file is opened.
const QByteArray& builtInEnglish()
{
    static const QByteArray bytes = [] {
        initTextResources();
        QFile file(QStringLiteral(":/text/English.lng"));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    return bytes;
}

void applyLine(TextTable& table, QStringView rawLine)
{
    const QStringView line = trimmed(rawLine);
    if (!line.startsWith(u"STR"))
        return;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return;
    const auto index = parseInt32(trimmed(line.mid(3, eq - 3)));
    // A malformed index or one outside 0 to Text_Count - 1 makes the line be ignored, so a file
    // can never grow the table.
    if (!index || *index < 0 || *index >= Text_Count)
        return;
    QStringView text = trimmed(line.mid(eq + 1));
    if (text.isEmpty())
        return;
    // Example: for "STR12 = ¶Open¶ /#/ menu" the comment is cut first, leaving "¶Open¶"; then the
    // leading pilcrow goes and the text ends at the next one, giving "Open". "STR5 = ¶¶" sets
    // entry 5 empty, while "STR5 =" leaves it unchanged. The marker is searched before the
    // pilcrows, so a "/#/" inside the quoted text also ends it.
    const qsizetype comment = text.indexOf(u"/#/");
    if (comment >= 0)
        text = trimmed(text.left(comment));
    if (text.startsWith(Pilcrow))
        text = text.mid(1);
    const qsizetype quote = text.indexOf(Pilcrow);
    if (quote >= 0)
        text = text.left(quote);
    table.set(*index, text.toString());
}

} // namespace

TextTable::TextTable()
{
    // Every entry starts as one blank, and an index that no file sets keeps it.
    m_entries.fill(Blank, Text_Count);
}

const QString& TextTable::at(int index) const
{
    Q_ASSERT(index >= 0 && index < m_entries.size());
    return m_entries[index];
}

void TextTable::set(int index, const QString& text)
{
    if (index >= 0 && index < m_entries.size())
        m_entries[index] = text;
}

void TextTable::Build_English_Table()
{
    // Clearing before the refill drops whatever an earlier language file set, so switching
    // languages starts again from English.
    m_entries.clear();
    m_entries.fill(Blank, Text_Count);
    applyLanguageText(builtInEnglish());
}

bool TextTable::Apply_Language_File(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    applyLanguageText(file.readAll());
    return true;
}

void TextTable::applyLanguageText(const QByteArray& bytes)
{
    const QString text = decodeLanguageFile(bytes);
    const QStringView all(text);
    qsizetype start = 0;
    // Example: "a\r\nb\rc\n" gives the lines a, b and c. The final line ending moves start past
    // the end, so no empty line follows; empty lines in between go to applyLine, which ignores
    // them.
    while (start < all.size()) {
        qsizetype end = start;
        while (end < all.size() && all[end] != u'\r' && all[end] != u'\n')
            ++end;
        applyLine(*this, all.mid(start, end - start));
        // CR LF, LF and CR each end one line.
        if (end < all.size() && all[end] == u'\r' && end + 1 < all.size() && all[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
}

QString decodeLanguageFile(const QByteArray& bytes)
{
    const auto bom = QStringConverter::encodingForData(bytes);
    if (bom) {
        // The decoder drops the byte-order mark itself.
        QStringDecoder decoder(*bom);
        return decoder.decode(bytes);
    }
    QStringDecoder system(QStringConverter::System);
    return system.decode(bytes);
}

TextTable& Text_Table()
{
    // Built on the first call only, with the built-in English already applied.
    static TextTable table = [] {
        TextTable t;
        t.Build_English_Table();
        return t;
    }();
    return table;
}

// A language is a file name in the language folder: nothing that leads elsewhere.
static bool isLanguageName(const QString& name)
{
    // Rejects names that would leave languageDir: ".", "..", any slash or backslash, and control
    // characters.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](QChar c) { return c == u'/' || c == u'\\' || c.unicode() < 0x20; });
}

void Load_Language(TextTable& table, const QString& languageDir, QString& currentLanguage)
{
    // The English base is rebuilt first, so entries the chosen file does not set show English and
    // not the previous language.
    table.Build_English_Table();
    const QString chosen = languageDir + QLatin1Char('/') + currentLanguage + QStringLiteral(".lng");
    if (isLanguageName(currentLanguage) && QFile::exists(chosen)) {
        table.Apply_Language_File(chosen);
        return;
    }
    // The caller's language becomes "English" when the name is not allowed or its file is missing,
    // for example "../x" or a deleted file.
    currentLanguage = QStringLiteral("English");
    const QString english = languageDir + QStringLiteral("/English.lng");
    if (QFile::exists(english))
        table.Apply_Language_File(english);
}

QString tableAsLanguageFile(const TextTable& table)
{
    QString out;
    // Wrapping each entry in pilcrows keeps its leading and trailing blanks, which applyLine's
    // trimming would otherwise drop: a blank entry is written as "STR0 = ¶ ¶" and reads back as "
    // ".
    for (int i = 0; i < table.size(); ++i)
        out += QStringLiteral("STR") + QString::number(i) + QStringLiteral(" = ") + Pilcrow + table.at(i) + Pilcrow
            + QLatin1Char('\n');
    return out;
}

} // namespace qs480
