// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.hpp"

#include "pictures.hpp"

#include <QApplication>
#include <QLibraryInfo>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>

namespace quandrelle {

void prepareApplication() {
    // The window speaks German whatever the locale says, and so do the texts
    // Qt itself shows, such as the text boxes' context menus. Without Qt's
    // translation the program still runs, with those few texts in English.
    auto* qtTexts = new QTranslator(QCoreApplication::instance());
    if (qtTexts->load(QStringLiteral("qtbase_de"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qtTexts);
    } else {
        delete qtTexts;
    }
    QApplication::setApplicationName(QStringLiteral("quandrelle"));
    QApplication::setApplicationDisplayName(QStringLiteral("Spezielle Quandrelle"));
    QApplication::setDesktopFileName(QStringLiteral("org.quandrelle.Quandrelle"));
    if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"))) {
        QApplication::setStyle(classic);
    }
    QApplication::setPalette(QApplication::style()->standardPalette());
    QApplication::setWindowIcon(Pictures::binoculars());
}

} // namespace quandrelle
