// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.hpp"

#include "accessibility.hpp"
#include "pictures.hpp"
#include "platform.hpp"

#include "window/identity.hpp"

#include <QApplication>
#include <QLibraryInfo>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace quandrelle {

namespace {

struct HeldMessage {
    QtMsgType type;
    const char* category; // Qt's categories are names of static lifetime
    QString text;
};
QtMessageHandler qtHandler = nullptr;
std::vector<HeldMessage> heldMessages;

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        heldMessages.push_back({type, context.category, text});
        return;
    }
    const auto named = [](const char* variable) {
        const QByteArray value = qgetenv(variable);
        return value.isEmpty() ? std::string() : std::string(variable) + "=" + value.toStdString();
    };
    std::string display = named("WAYLAND_DISPLAY");
    const std::string x = named("DISPLAY");
    display += display.empty() || x.empty() ? x : ", " + x;
    std::fprintf(stderr, "%s: braucht eine grafische Sitzung, erreicht aber keine%s%s%s\n",
                 kProgramName, display.empty() ? "" : " (", display.c_str(),
                 display.empty() ? "" : ")");
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

void watchPlatformStart() {
    qtHandler = qInstallMessageHandler(holdMessage);
}

void platformStarted() {
    qInstallMessageHandler(qtHandler);
    for (const HeldMessage& message : heldMessages) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category);
        qt_message_output(message.type, context, message.text);
    }
    heldMessages.clear();
}

void prepareApplication() {
    platform::prepareProcess();
    // The window speaks German whatever the locale says, and so do the texts
    // Qt itself shows, such as the text boxes' context menus: from the
    // program itself where it carries them (the Windows build), else from
    // the system's Qt. Without them the program still runs, with those few
    // texts in English.
    auto* qtTexts = new QTranslator(QCoreApplication::instance());
    if (qtTexts->load(QStringLiteral(":/translations/qtbase_de.qm")) ||
        qtTexts->load(QStringLiteral("qtbase_de"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qtTexts);
    } else {
        delete qtTexts;
    }
    QApplication::setApplicationName(QString::fromUtf8(kProgramName));
    QApplication::setApplicationDisplayName(QString::fromUtf8(kWindowTitle));
    QApplication::setApplicationVersion(QString::fromUtf8(kVersion));
    QApplication::setDesktopFileName(QString::fromUtf8(kApplicationId));
    if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"))) {
        QApplication::setStyle(classic);
    }
    QApplication::setPalette(QApplication::style()->standardPalette());
    QApplication::setWindowIcon(pictures::binoculars());
    prepareAccessibility();
}

} // namespace quandrelle
