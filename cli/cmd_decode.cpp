// qs480-cli decode: lists a bank file field by field and checks it.
#include <QFile>

#include "cli/Command.h"
#include "image/Bank_Decoder.h"

namespace qs480::cli {
namespace {

int runDecode(const QStringList& args)
{
    QString path;
    std::optional<int> bank;
    // --bank needs a value after it. A trailing --bank fails the first test, starts with "--", and
    // so is reported as an unexpected argument; a second file name is refused in the same way.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--bank") && i + 1 < args.size()) {
            const QString value = args[++i];
            if (value != QLatin1String("1") && value != QLatin1String("2") && value != QLatin1String("3")) {
                fail(QStringLiteral("decode: --bank takes 1, 2 or 3, not \"%1\"").arg(value));
                return 2;
            }
            bank = value.toInt();
        } else if (path.isEmpty() && !args[i].startsWith(QLatin1String("--"))) {
            path = args[i];
        } else {
            fail(QStringLiteral("decode: unexpected argument \"%1\"").arg(args[i]));
            return 2;
        }
    }
    if (path.isEmpty()) {
        fail(QStringLiteral("decode: expected a bank file"));
        return 2;
    }
    // An explicit --bank takes precedence; only without it is the bank worked out from the file
    // name.
    if (!bank)
        bank = Bank_From_File_Name(path);
    if (!bank) {
        fail(QStringLiteral("decode: %1: cannot tell the bank from the file name; give --bank 1, 2 or 3").arg(path));
        return 2;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("decode: %1: %2").arg(path, file.errorString()));
        return 1;
    }
    const QByteArray bytes = file.readAll();
    // The whole file is decoded as one byte span. The listing is printed even when checks fail;
    // the failures only set exit status 1 and the count on standard error.
    const Bank_Report report =
        Decode_Bank(*bank, {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
    out(report.text());
    if (!report.ok()) {
        fail(QStringLiteral("decode: %1: %2 check(s) failed").arg(path).arg(report.failures.size()));
        return 1;
    }
    return 0;
}

// Registers "decode" in the shared command table when static objects are initialized.
const Register reg(QStringLiteral("decode"), {QStringLiteral("FILE [--bank 1|2|3]"), runDecode});

} // namespace
} // namespace qs480::cli
