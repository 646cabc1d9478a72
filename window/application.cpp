// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.hpp"

#include "pictures.hpp"

#include <QApplication>
#include <QLibraryInfo>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace quandrelle {

#ifdef __GLIBC__
namespace {
constexpr int kDirectFromTheSystem = 4 * 1024 * 1024;
} // namespace
#endif

void prepareApplication() {
#ifdef __GLIBC__
    // A long listing grows the output's text to tens of megabytes, doubling
    // its buffer as it goes. Buffers from 4 MiB up come straight from
    // the system, where growing one moves no byte; taken from the heap, each
    // doubling would copy the whole text at once and keep the window waiting
    // for up to a tenth of a second.
    mallopt(M_MMAP_THRESHOLD, kDirectFromTheSystem);
#endif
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
