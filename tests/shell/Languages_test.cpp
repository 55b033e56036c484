/*
 * Tests the language-selection helpers: listing the language files of a folder, dividing that list
 * into pages of six, and choosing the flag picture for a language.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "shell/Languages.h"
#include "support/Printers.h"
#include "support/Workspace.h"

namespace qs480 {
namespace {

using testing::writeFile;

TEST(LanguageList, ListsWritableLanguageFilesSortedIgnoringCase)
{
    QTemporaryDir dir;
    // notes.txt has the wrong extension and Folder.lng below is a folder, so neither may be
    // listed; the lower-case italiano checks that sorting ignores case.
    for (const char* name : {"italiano.lng", "Deutsch.lng", "English.lng", "notes.txt", "Français.lng"})
        writeFile(dir.filePath(QString::fromUtf8(name)), "STR0 = x");
    QDir(dir.path()).mkdir(QStringLiteral("Folder.lng"));
    const QString readOnly = dir.filePath(QStringLiteral("Espanol.lng"));
    writeFile(readOnly, "STR0 = x");
    // Owner and group may only read this file, and the expected list leaves it out.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup);

    EXPECT_EQ(Create_Lang_List(dir.path()),
              (QStringList{QStringLiteral("Deutsch.lng"), QStringLiteral("English.lng"), QStringLiteral("Français.lng"),
                           QStringLiteral("italiano.lng")}));
    EXPECT_TRUE(Create_Lang_List(dir.filePath(QStringLiteral("missing"))).isEmpty());
}

TEST(LanguagePages, SixToAPage)
{
    QStringList seven;
    for (int i = 1; i <= 7; ++i)
        seven << QStringLiteral("L%1.lng").arg(i);
    const struct { QStringList list; int page; int pages; bool prev; bool next; int shown; } cases[] = {
        {seven, 1, 2, false, true, 6},
        {seven, 2, 2, true, false, 1},
        {seven.mid(0, 6), 1, 1, false, false, 6},
        {{}, 1, 0, false, true, 0},  // no files: page 1 of 0, no slot
    };
    for (const auto& c : cases) {
        // Seven names give two pages: six on the first with only a next button, one on the second
        // with only a previous button.
        const Lang_Page p = Update_Lang_Page(c.list, c.page);
        EXPECT_EQ(p.pages, c.pages);
        EXPECT_EQ(p.showPrevious, c.prev);
        EXPECT_EQ(p.showNext, c.next);
        EXPECT_EQ(p.shown, c.shown);
        EXPECT_EQ(p.names.size(), c.shown);
    }
    // Page entries drop the extension, so L7.lng is shown as L7.
    EXPECT_EQ(Update_Lang_Page(seven, 2).names, QStringList{QStringLiteral("L7")});
}

TEST(LanguageFlags, OwnPictureElseDefaultElseNone)
{
    QTemporaryDir dir;
    EXPECT_EQ(Lang_Flag_Path(dir.path(), QStringLiteral("Deutsch")), QString());
    writeFile(dir.filePath(QStringLiteral("DefaultFlag.bmp")), "BM");
    // Without a picture of its own the language gets DefaultFlag.bmp; once Deutsch.bmp exists it
    // takes precedence.
    EXPECT_EQ(Lang_Flag_Path(dir.path(), QStringLiteral("Deutsch")), dir.filePath(QStringLiteral("DefaultFlag.bmp")));
    writeFile(dir.filePath(QStringLiteral("Deutsch.bmp")), "BM");
    EXPECT_EQ(Lang_Flag_Path(dir.path(), QStringLiteral("Deutsch")), dir.filePath(QStringLiteral("Deutsch.bmp")));
}

} // namespace
} // namespace qs480
