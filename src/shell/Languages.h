// The language choice of the options dialog: the language files found in the
// LANGUAGE folder, shown six to a page.
#pragma once

#include <QString>
#include <QStringList>

namespace qs480 {

// "*.lng" files of `languageDir` that the user can read and that are not read-only,
// never folders; sorted ignoring letter case. Names keep their extension.
QStringList Create_Lang_List(const QString& languageDir);

inline constexpr int Languages_Per_Page = 6;

struct Lang_Page {
    int pages = 0;          // (N + 5) div 6
    bool showPrevious = false;
    bool showNext = false;
    int shown = 0;          // languages on this page, 0 to 6
    QStringList names;      // their names without ".lng"
};

// What page `page` (from 1) of `languages` shows.
Lang_Page Update_Lang_Page(const QStringList& languages, int page);

// The flag picture of a language: "<name>.bmp", else "DefaultFlag.bmp", else empty.
QString Lang_Flag_Path(const QString& languageDir, const QString& name);

} // namespace qs480
