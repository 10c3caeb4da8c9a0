// Brivex: the connection manager of the USB modem. Takes no arguments.
#include "ui/app/CDialdeckApp.h"
#include "ui/app/CDialdeckDlgHost.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The main window ends the run through its exit path, never because a
    // dialog closed while the window sat in the tray.
    app.setQuitOnLastWindowClosed(false);
    brivex::CDialdeckApp theApp(brivex::CDialdeckApp::ExecutableDirectory(),
                                [](brivex::CDaoSmsDb& sms, brivex::CDaoPbookDb& pbook, brivex::CDaoVcallDb& vcall) {
                                    return std::make_unique<brivex::CDialdeckDlgHost>(sms, pbook, vcall);
                                });
    theApp.InitInstance();
    return theApp.ExitCode();
}
