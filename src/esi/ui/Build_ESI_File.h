// The "EtherCAT ESI File" step of the main window: asks where to save the ESI file,
// asks before replacing an existing file, then reads the project and writes it.
#pragma once

#include <functional>

#include <QString>

class QFileDialog;
class QWidget;

namespace qs480 {

class Messages;

// Asks for the file to write, starting in `folder`; an empty path when cancelled.
using Save_ESI_Dialog = std::function<QString(QWidget* parent, const QString& folder)>;

// The save dialog `SaveESI`: filter "EtherCAT ESI File (*.xml)", default suffix
// "xml", opening in `folder`. It does not ask about replacing a file; the step does.
QFileDialog* Make_SaveESI(QWidget* parent, const QString& folder);

// Runs Make_SaveESI modally and returns the chosen path, or an empty path.
QString Run_SaveESI(QWidget* parent, const QString& folder);

// `path` with ".xml" added when its file name has no extension.
QString With_ESI_Extension(const QString& path);

// The step, for the open project (comon()). A failed read or write is shown through
// `messages`; a successful write shows nothing.
void Build_ESI_File(QWidget* parent, Messages& messages, const Save_ESI_Dialog& saveESI = Run_SaveESI);

} // namespace qs480
