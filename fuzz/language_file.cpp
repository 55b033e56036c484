// A language file overlaid onto the text table, as the start-up and the options
// window apply it: any bytes, in any of the encodings a byte-order mark selects.
// Every entry the file changed must also survive being written in the language-file
// form and read back, which is how the table is exported.
#include "Fuzz_Support.h"
#include "text/ULanguage.h"

using namespace qs480;

namespace {

const TextTable& english()
{
    static const TextTable table = [] {
        TextTable t;
        t.Build_English_Table();
        return t;
    }();
    return table;
}

// Entry `index` alone, in the form tableAsLanguageFile writes, as UTF-16 with its
// byte-order mark so that every code unit is kept as it is.
QByteArray oneEntryFile(int index, const QString& text)
{
    const QString pilcrow(QChar(0x00B6));
    const QString line = QStringLiteral("STR") + QString::number(index) + QStringLiteral(" = ") + pilcrow + text + pilcrow
        + QLatin1Char('\n');
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(line.utf16()), line.size() * 2);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quietQt();
    english();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TextTable table = english();
    table.applyLanguageText(fuzz::bytesOf(data, size));
    if (table.size() != Text_Count)
        fuzz::fail(QStringLiteral("the table has %1 entries after a language file").arg(table.size()));

    for (int i = 0; i < Text_Count; ++i) {
        const QString& text = table.at(i);
        if (text == english().at(i))
            continue;
        TextTable back = english();
        back.applyLanguageText(oneEntryFile(i, text));
        if (back.at(i) != text)
            fuzz::fail(QStringLiteral("entry %1 \"%2\" reads back as \"%3\"").arg(i).arg(text, back.at(i)));
    }
    return 0;
}
