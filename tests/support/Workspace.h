// A temporary program folder for tests, with the application-wide state pointed at
// it, and small file helpers.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "shell/UComon.h"
#include "support/Printers.h"

namespace qs480::testing {

class Workspace {
public:
    Workspace();
    ~Workspace();
    const QString& dir() const { return m_path; }
    QString path(const QString& relative) const { return m_path + QLatin1Char('/') + relative; }

    // Creates PROJECTS/<name> with its "bin" folder and makes it the open project.
    QString openProject(const QString& name = QStringLiteral("Test_Project"));

private:
    QTemporaryDir m_tmp;
    QString m_path;
    Comon m_saved;
};

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

} // namespace qs480::testing
