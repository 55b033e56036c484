// Every file the program writes goes through here: the bytes are written to a
// temporary file in the same folder, flushed to disk and renamed over the old
// file, so an interrupted save leaves either the old file or the new one.
#pragma once

#include <stdexcept>

#include <QByteArray>
#include <QString>

namespace qs480 {

// A file that could not be written; what() holds the path and the system's message.
class FileError : public std::runtime_error {
public:
    FileError(const QString& path, const QString& systemMessage);
    const QString& path() const { return m_path; }
    const QString& systemMessage() const { return m_systemMessage; }
    QString message() const;

private:
    QString m_path;
    QString m_systemMessage;
};

// Replaces `path` with `bytes`. Throws FileError; the old file is then untouched.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace qs480
