// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/application.hpp"
#include "window/command_line.hpp"
#include "window/form1.hpp"
#include "window/platform.hpp"

#include <QApplication>

// Settles the command line first, so a run that it answers with a status returns before any
// QApplication exists.
int main(int argc, char* argv[]) {
    quandrelle::platform::markRunning();
    auto answer = quandrelle::answerCommandLine(argc, argv);
    if (const int* status = std::get_if<int>(&answer)) {
        return *status;
    }
    quandrelle::watchPlatformStart(std::get<std::string>(std::move(answer)));
    QApplication application(argc, argv);
    quandrelle::platformStarted();
    quandrelle::prepareApplication();
    // Declared after the application, so it is destroyed first, as a widget must be.
    quandrelle::Form1 window;
    window.show();
    return QApplication::exec();
}
