/*
 * Lists the selectable language files, cuts the sorted list into pages of Languages_Per_Page
 * names, and finds each language's flag picture, falling back to a shared one.
 */
#include "shell/Languages.h"

#include <QDir>
#include <QFileInfo>

#include "shell/UComon.h"

namespace qs480 {

QStringList Create_Lang_List(const QString& languageDir)
{
    QStringList names;
    const QFileInfoList found =
        QDir(languageDir).entryInfoList({QStringLiteral("*.lng")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& info : found) {
        // Read-only means no write permission for the owner, whoever runs us.
        const bool readOnly = !(info.permissions() & QFileDevice::WriteOwner);
        // A file is kept only when it is readable, owner-readable and owner-writable.
        if (info.isReadable() && (info.permissions() & QFileDevice::ReadOwner) && !readOnly)
            names << info.fileName();
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

Lang_Page Update_Lang_Page(const QStringList& languages, int page)
{
    Lang_Page p;
    const int n = static_cast<int>(languages.size());
    p.pages = (n + Languages_Per_Page - 1) / Languages_Per_Page;
    p.showPrevious = page != 1;
    p.showNext = page != p.pages;
    // With 8 languages, pages is (8+5)/6 = 2, and page 2 shows clamp(8-6, 0, 6) = 2 names. Those
    // are the entries at 6 and 7, each with the four characters of ".lng" cut off.
    p.shown = std::clamp(n - (page - 1) * Languages_Per_Page, 0, Languages_Per_Page);
    for (int k = 0; k < p.shown; ++k)
        p.names << languages[(page - 1) * Languages_Per_Page + k].chopped(4);
    return p;
}

QString Lang_Flag_Path(const QString& languageDir, const QString& name)
{
    const QString own = pathJoin(languageDir, name + QStringLiteral(".bmp"));
    // The language's own picture wins over the shared one.
    if (QFileInfo::exists(own))
        return own;
    const QString fallback = pathJoin(languageDir, QStringLiteral("DefaultFlag.bmp"));
    return QFileInfo::exists(fallback) ? fallback : QString();
}

} // namespace qs480
