// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/application.hpp"
#include "window/command_line.hpp"
#include "window/form1.hpp"
#include "window/platform.hpp"

#include <QApplication>

int main(int argc, char* argv[]) {
    quandrelle::platform::markRunning();
    if (const auto status = quandrelle::answerCommandLine(argc, argv)) {
        return *status;
    }
    quandrelle::watchPlatformStart();
    QApplication application(argc, argv);
    quandrelle::platformStarted();
    quandrelle::prepareApplication();
    quandrelle::Form1 window;
    window.show();
    return QApplication::exec();
}
