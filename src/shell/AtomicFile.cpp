#include "shell/AtomicFile.h"

#include <QSaveFile>

namespace qs480 {

FileError::FileError(const QString& path, const QString& systemMessage)
    : std::runtime_error((path + QStringLiteral(": ") + systemMessage).toStdString())
    , m_path(path)
    , m_systemMessage(systemMessage)
{
}

QString FileError::message() const
{
    return QString::fromStdString(what());
}

void writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(path, file.errorString());
    // The last bytes sit in the file's buffer until flushed: on a full disk only the
    // flush fails, and commit() would then rename a short file over the old one.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = file.errorString();
        file.cancelWriting();
        throw FileError(path, error);
    }
    // commit() syncs and renames; on failure the temporary file is removed.
    if (!file.commit())
        throw FileError(path, file.errorString());
}

} // namespace qs480
