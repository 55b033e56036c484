/*
 * Gives a test a temporary folder with the application-wide Comon state started up on it and
 * restores the earlier state on destruction. The file helpers record a non-fatal gtest failure
 * when a file cannot be opened, and return an empty array or write nothing.
 */
#include "support/Workspace.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "text/ULanguage.h"

namespace qs480::testing {

Workspace::Workspace()
    : m_path(m_tmp.path())
    , m_saved(comon())
{
    // The saved copy is taken in the initializer list before this reset, so the destructor can
    // bring back the caller's state.
    comon() = Comon();
    Start_Up(comon(), Text_Table(), m_path);
}

Workspace::~Workspace()
{
    comon() = m_saved;
    Text_Table().Build_English_Table();
}

QString Workspace::openProject(const QString& name)
{
    Comon& c = comon();
    c.Project_Name = name;
    c.Project_Dir = pathJoin(c.Projects_Dir, name);
    QDir().mkpath(pathJoin(c.Project_Dir, QStringLiteral("bin")));
    Set_Files(c);
    return c.Project_Dir;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return;
    }
    file.write(bytes);
}

} // namespace qs480::testing
