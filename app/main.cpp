// qs480: the configurator's desktop program.
#include <QApplication>

#include "app/Application.h"
#include "shell/UComon.h"
#include "shell/Workspace_Location.h"
#include "shell/ui/Pictures.h"
#include "shell/ui/QtMessages.h"
#include "shell/ui/UZaroravevoeFirmWare.h"
#include "text/ULanguage.h"

// Start_Up has to run before the windows below are built, because they read the settings and text
// table it fills from the program folder.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(qs480::SW_Code);
    QApplication::setWindowIcon(qs480::picture(qs480::Picture::Update_Device));

    qs480::Start_Up(qs480::comon(), qs480::Text_Table(), qs480::prepareProgramDir());

    qs480::QtMessages messages;
    qs480::Application_Windows windows(messages);
    windows.mainWindow().show();
    // The event loop's exit status becomes the process's status, and the windows are destroyed
    // after the loop returns.
    return app.exec();
}
