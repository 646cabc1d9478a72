#include "output_area.hpp"

#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>

namespace quandrelle {

namespace {

// Every block of a text document costs several microseconds to insert, far
// more than its characters: a search for the primes writes 664,579 lines. So
// the lines of an append share blocks, eight at a time, joined by line
// separators, which show and read back as line breaks. The last line break
// of an append always ends its block, so the next append starts a new one.
constexpr int kLinesPerBlock = 8;

QString toDocumentText(std::string_view text) {
    QString converted = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    converted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const qsizetype lastBreak = converted.lastIndexOf(QLatin1Char('\n'));
    int lines = 0;
    for (qsizetype i = 0; i < lastBreak; ++i) {
        if (converted[i] == QLatin1Char('\n') && ++lines % kLinesPerBlock != 0) {
            converted[i] = QChar::LineSeparator;
        }
    }
    return converted;
}

} // namespace

OutputArea::OutputArea(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Lines wrap at word boundaries only. Qt's default also breaks words
    // longer than a line, and its search for the break makes a pasted
    // megabyte without a blank freeze the window for minutes; the program
    // itself never writes a word longer than a line.
    setWordWrapMode(QTextOption::WordWrap);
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
    end.beginEditBlock(); // one layout update for the whole piece
    end.insertText(toDocumentText(text));
    end.endEditBlock();
    if (followEnd) {
        bar->setValue(bar->maximum());
    }
}

std::string OutputArea::text() const {
    QString plain = toPlainText();
    plain.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return plain.toStdString();
}

void OutputArea::setText(std::string_view text) {
    setPlainText(toDocumentText(text));
}

QMimeData* OutputArea::createMimeDataFromSelection() const {
    QString selected = textCursor().selectedText();
    selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    selected.replace(QChar::LineSeparator, QLatin1Char('\n'));
    auto* mime = new QMimeData;
    mime->setText(selected);
    return mime;
}

} // namespace quandrelle
