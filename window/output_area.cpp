#include "output_area.hpp"

#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>

namespace quandrelle {

namespace {

QString fromWindowsLines(std::string_view text) {
    QString converted = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    converted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return converted;
}

} // namespace

OutputArea::OutputArea(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    // An undo history of everything the program wrote would double the
    // memory of a long search for no use.
    setUndoRedoEnabled(false);
}

void OutputArea::append(std::string_view text) {
    if (text.empty()) {
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    const bool followEnd = bar->value() == bar->maximum();
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(fromWindowsLines(text));
    if (followEnd) {
        bar->setValue(bar->maximum());
    }
}

std::string OutputArea::text() const {
    QString plain = toPlainText();
    plain.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return plain.toStdString();
}

void OutputArea::setText(std::string_view text) { setPlainText(fromWindowsLines(text)); }

QMimeData* OutputArea::createMimeDataFromSelection() const {
    QString selected = textCursor().selectedText();
    selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    auto* mime = new QMimeData;
    mime->setText(selected);
    return mime;
}

} // namespace quandrelle
