// What the fuzz targets share: a scratch folder of the process for the readers that
// take a file path, the input written there or cut into several files, and the end
// of a run when a property of the system does not hold.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <limits.h>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

namespace qs480::fuzz {

// Separates the files of an input that stands for several files.
inline constexpr std::string_view File_Separator = "\n--FILE--\n";

inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The input cut at `separator` into exactly `count` parts: parts the input does not
// reach are empty, and the last part keeps any further separators.
inline std::vector<QByteArray> splitInput(const std::uint8_t* data, std::size_t size, std::size_t count,
                                          std::string_view separator = File_Separator)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    std::vector<QByteArray> parts;
    std::size_t start = 0;
    while (parts.size() + 1 < count) {
        const std::size_t at = all.find(separator, start);
        if (at == std::string_view::npos)
            break;
        parts.push_back(QByteArray(all.data() + start, static_cast<qsizetype>(at - start)));
        start = at + separator.size();
    }
    parts.push_back(QByteArray(all.data() + start, static_cast<qsizetype>(size - start)));
    parts.resize(count);
    return parts;
}

// Ends the run as a crash, so that the fuzzer keeps the input that broke `what`.
[[noreturn]] inline void fail(const QString& what)
{
    std::fprintf(stderr, "\n==== fuzz property broken: %s\n", qUtf8Printable(what));
    std::fflush(stderr);
    std::abort();
}

namespace detail {

inline char scratchPath[PATH_MAX] = {};

inline int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

inline void removeScratch()
{
    if (scratchPath[0] != 0)
        nftw(scratchPath, removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

} // namespace detail

// This process's own folder, made on first use under $QS480_FUZZ_TMP, else /dev/shm,
// else the system's temporary folder, and removed when the process exits normally.
inline const QString& scratchDir()
{
    static const QString dir = [] {
        QByteArray base = qgetenv("QS480_FUZZ_TMP");
        if (base.isEmpty())
            base = QDir(QStringLiteral("/dev/shm")).exists() ? QByteArray("/dev/shm") : QDir::tempPath().toLocal8Bit();
        QDir().mkpath(QString::fromLocal8Bit(base));
        QByteArray pattern = base + "/qs480-fuzz-XXXXXX";
        if (pattern.size() >= PATH_MAX || !mkdtemp(pattern.data())) {
            std::perror("cannot make the fuzz scratch folder");
            std::abort();
        }
        qstrncpy(detail::scratchPath, pattern.constData(), sizeof detail::scratchPath);
        std::atexit(detail::removeScratch);
        return QString::fromLocal8Bit(pattern);
    }();
    return dir;
}

inline QString scratchPath(const QString& name) { return scratchDir() + QLatin1Char('/') + name; }

// Replaces the file `path` by `bytes`.
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

// The file `path` holding `bytes`, or no file there at all when `bytes` is empty:
// a part left empty stands for a file the project does not have.
inline void writeOrRemoveFile(const QString& path, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        QFile::remove(path);
    else
        writeFile(path, bytes);
}

// Qt's messages are dropped, but a text whose placeholders do not match its
// arguments is a broken message for the engineer and ends the run.
inline void quietQt()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg || message.startsWith(QLatin1String("QString::arg")))
            fail(message);
    });
}

} // namespace qs480::fuzz
