/*
 * Checks how language text overrides the built-in English table: the rules for each STR line, the
 * exact built-in wording, byte order mark detection, the fallback of Load_Language to English, and
 * a full write-and-reread round trip. Most tests first build a fresh TextTable with
 * Build_English_Table, so a line the parser rejects leaves that slot's English text in place.
 */
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/Workspace.h"
#include "support/Printers.h"
#include "text/ULanguage.h"

namespace qs480 {
namespace {

using testing::writeFile;

QByteArray utf8(const char* s) { return QByteArray(s); }

struct LineCase {
    const char* lines;  // applied on the English table
    int index;
    const char* expected;
};

class LanguageLine : public ::testing::TestWithParam<LineCase> {};

// Each case starts from a fresh English table, so an expected "Step 5" means the line was rejected
// and slot 5 kept its English text.
TEST_P(LanguageLine, FollowsTheLanguageFileRules)
{
    const LineCase& c = GetParam();
    TextTable table;
    table.Build_English_Table();
    table.applyLanguageText(utf8(c.lines));
    EXPECT_EQ(table.at(c.index), QString::fromUtf8(c.expected)) << c.lines;
}

// Among the uncommented cases: STR5400 and STR-1 lie outside slots 0 to 5399 and change nothing,
// while STR5399 is accepted; a leading # makes a line ignored; blanks between STR and the number
// are accepted; only the first "=" splits key from text, so "a = b" is kept whole; slots 13 and 14
// show that both CR LF and a lone CR end a line.
INSTANTIATE_TEST_SUITE_P(Rules, LanguageLine, ::testing::Values(
    LineCase{"STR15 = New Project", 15, "New Project"},
    LineCase{"STR5 = \xC2\xB6 Step 5 \xC2\xB6", 5, " Step 5 "},
    LineCase{"STR5 =", 5, "Step 5"},                                    // empty text: unchanged
    LineCase{"STR5 = \xC2\xB6\xC2\xB6", 5, ""},                         // quoted empty text is stored
    LineCase{"STR5 = Five /#/ a comment", 5, "Five"},
    LineCase{"STR5 = /#/ only a comment", 5, ""},                       // reaches the store empty
    LineCase{"STR5 = \xC2\xB6" "A\xC2\xB6" "B", 5, "A"},                // text ends before the next mark
    LineCase{"STR5400 = x", 5, "Step 5"},
    LineCase{"STR-1 = x", 5, "Step 5"},
    LineCase{"STR5399 = last", 5399, "last"},
    LineCase{"str5 = x", 5, "Step 5"},                                  // upper case only
    LineCase{"#STR5 = x", 5, "Step 5"},
    LineCase{"   STR5 = x", 5, "x"},                                    // blanks before STR are allowed
    LineCase{"STR 5 = x", 5, "x"},
    LineCase{"STR5 x", 5, "Step 5"},                                    // no "="
    LineCase{"STRfive = x", 5, "Step 5"},
    LineCase{"STR$C = twelve", 12, "twelve"},                           // the shared integer form
    LineCase{"STR12 = one\nSTR12 = two", 12, "two"},                    // later lines win
    LineCase{"STR12 = a\r\nSTR13 = b\rSTR14 = c", 14, "c"},             // CR LF, CR and LF
    LineCase{"STR12 = a\r\nSTR13 = b\rSTR14 = c", 13, "b"},
    LineCase{"STR1 = a = b", 1, "a = b"}));

// Slots 99 and 5399 have no English text and hold a single blank, not an empty string.
TEST(TextTable, HasExactly5400EntriesAndBlankFreeSlots)
{
    TextTable table;
    table.Build_English_Table();
    EXPECT_EQ(table.size(), Text_Count);
    EXPECT_EQ(table.at(5399), QStringLiteral(" "));
    EXPECT_EQ(table.at(99), QStringLiteral(" "));
}

// Leading and trailing blanks and the %d placeholders are part of the expected strings, so any
// trimming or rewording of the built-in table fails here.
TEST(TextTable, BuiltInEnglishKeepsTheExactWording)
{
    TextTable table;
    table.Build_English_Table();
    const struct { int index; const char* text; } cases[] = {
        {0, "Begin"},
        {9, "None Configuration Opened "},
        {11, "Opened Configuration of the Converter : "},
        {18, "Error! Project not Valid"},
        {304, "Selected Language : "},
        {317, " to "},
        {1033, "Are you sure to delete the Row number %d"},
        {1051, "Error row "},
        {1394, "Error OPC UA Server!! IP Address 2 must be between 0 and 255"},
        {1404, "Error OPC UA Server!! GATEWAY IP 4 must be between 0 and 255"},
        {4527, "Error row %d!! Position Must be Between 0 and %d"},
        {5325, "Error row "},
        {5326, "!! [Slave to Master] Num Variables must be beetween 1 and 256"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.at(c.index), QString::fromUtf8(c.text)) << c.index;
}

TEST(LanguageFile, ByteOrderMarkSelectsTheEncoding)
{
    const QString text = QStringLiteral("STR0 = Anfang \u00C4\nSTR1 = Schritt 1\n");
    QByteArray utf16le("\xFF\xFE", 2), utf16be("\xFE\xFF", 2);
    // Each QChar is one UTF-16 code unit, so its low and high byte in either order give the exact
    // encoding; U+00C4 becomes C4 00 little-endian and 00 C4 big-endian.
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        utf16le.append(static_cast<char>(u & 0xFF)).append(static_cast<char>(u >> 8));
        utf16be.append(static_cast<char>(u >> 8)).append(static_cast<char>(u & 0xFF));
    }
    const QByteArray utf8Bom = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    // The last input has no byte order mark, so unmarked text must be read as UTF-8; all four
    // inputs must give the same slots 0 and 1.
    for (const QByteArray& bytes : {utf16le, utf16be, utf8Bom, text.toUtf8()}) {
        TextTable table;
        table.Build_English_Table();
        table.applyLanguageText(bytes);
        EXPECT_EQ(table.at(0), QStringLiteral("Anfang \u00C4"));
        EXPECT_EQ(table.at(1), QStringLiteral("Schritt 1"));
    }
}

// Load_Language takes the language name by reference and rewrites it to "English" when the
// requested file is absent.
TEST(LoadLanguage, FallsBackToEnglishWhenTheFileIsMissing)
{
    QTemporaryDir dir;
    TextTable table;
    QString language = QStringLiteral("Deutsch");
    // The table was never built, so Load_Language fills in the English text itself.
    Load_Language(table, dir.path(), language);
    EXPECT_EQ(language, QStringLiteral("English"));
    EXPECT_EQ(table.at(15), QStringLiteral("New Configuration"));

    writeFile(dir.filePath(QStringLiteral("English.lng")), "STR15 = New Config (file)");
    language = QStringLiteral("Deutsch");
    Load_Language(table, dir.path(), language);
    EXPECT_EQ(table.at(15), QStringLiteral("New Config (file)"));

    writeFile(dir.filePath(QStringLiteral("Deutsch.lng")), "STR15 = Neue Konfiguration");
    language = QStringLiteral("Deutsch");
    Load_Language(table, dir.path(), language);
    EXPECT_EQ(language, QStringLiteral("Deutsch"));
    // The Deutsch.lng entry wins over the STR15 in English.lng, and slot 16, set by neither file,
    // keeps its built-in text.
    EXPECT_EQ(table.at(15), QStringLiteral("Neue Konfiguration"));
    EXPECT_EQ(table.at(16), QStringLiteral("Open Configuration"));  // not in the file: English
}

TEST(LanguageFile, TheWholeTableWrittenAsALanguageFileReadsBackTheSame)
{
    TextTable english;
    english.Build_English_Table();
    TextTable copy;
    // Every slot is preset to "?", so any slot the generated file does not write back shows up as
    // a mismatch.
    for (int i = 0; i < Text_Count; ++i)
        copy.set(i, QStringLiteral("?"));
    copy.applyLanguageText(tableAsLanguageFile(english).toUtf8());
    for (int i = 0; i < Text_Count; ++i)
        ASSERT_EQ(copy.at(i), english.at(i)) << i;
}

} // namespace
} // namespace qs480
