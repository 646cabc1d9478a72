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

namespace quandrelle {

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
