#include "application.hpp"

#include "pictures.hpp"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace quandrelle {

void PrepareApplication() {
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
