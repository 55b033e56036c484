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
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        throw FileError(path, error);
    }
    // commit() flushes, syncs and renames; on failure the temporary file is removed.
    if (!file.commit())
        throw FileError(path, file.errorString());
}

} // namespace qs480
