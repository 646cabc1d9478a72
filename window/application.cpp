// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.hpp"

#include "accessibility.hpp"
#include "pictures.hpp"
#include "platform.hpp"

#include "command_line/message_catalogue.hpp"
#include "window/identity.hpp"

#include <QApplication>
#include <QLibraryInfo>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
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
std::string displayAskedFor;

// Whether the messages before a fatal one say that the platform was there
// but its display server could not be reached: its plugin, once loaded,
// speaks in a category of its own (qt.qpa.xcb, qt.qpa.wayland); a platform
// that is missing altogether is spoken of by the plugin loader.
bool displayUnreachable() {
    return std::any_of(heldMessages.begin(), heldMessages.end(), [](const HeldMessage& held) {
        const std::string_view category = held.category != nullptr ? held.category : "";
        return category.starts_with("qt.qpa.xcb") || category.starts_with("qt.qpa.wayland");
    });
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        heldMessages.push_back({type, context.category, text});
        return;
    }
    if (displayUnreachable()) {
        std::fprintf(stderr, tr("%s: braucht eine grafische Sitzung, erreicht aber keine%s%s%s\n"),
                     kProgramName, displayAskedFor.empty() ? "" : " (", displayAskedFor.c_str(),
                     displayAskedFor.empty() ? "" : ")");
    } else {
        // Anything else Qt explains best itself, as it would have.
        heldMessages.push_back({type, context.category, text});
        for (const HeldMessage& held : heldMessages) {
            const QMessageLogContext heldContext(nullptr, 0, nullptr, held.category);
            std::fprintf(
                stderr, "%s\n",
                qFormatLogMessage(held.type, heldContext, held.text).toLocal8Bit().constData());
        }
    }
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

void watchPlatformStart(std::string display) {
    displayAskedFor = std::move(display);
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
