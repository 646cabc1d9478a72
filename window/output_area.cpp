// SPDX-License-Identifier: GPL-3.0-or-later
#include "output_area.hpp"

#include "accessibility.hpp"

#include <QAbstractEventDispatcher>
#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <utility>

namespace quandrelle {

namespace {

// Every block of a text document costs several microseconds to insert, far
// more than its characters: a search for the primes writes 664,579 lines. So
// the lines of a slice share blocks, kLinesPerBlock at a time, joined by line
// separators, which show and read back as line breaks. The last line break of
// a slice always ends its block, so the next slice starts a new one.
constexpr int kLinesPerBlock = 32;

// A slice of this much text goes into the document in a few milliseconds; the
// window answers the user between slices.
constexpr std::size_t kSliceBytes = std::size_t{128} * 1024;

// A screen reader hears at most this much of a burst of output.
constexpr int kAnnouncedCharacters = 4096;

// Writes the document form of program text: CR LF and LF become line breaks,
// every kLinesPerBlock-th and the last one ending its block. `out` may be
// `in` itself: nothing is written ahead of what was read.
template <typename Char> qsizetype toDocumentText(const Char* in, qsizetype size, QChar* out) {
    qsizetype lastBreak = size - 1;
    while (lastBreak >= 0 && in[lastBreak] != '\n') {
        --lastBreak;
    }
    qsizetype written = 0;
    int lines = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = static_cast<char16_t>(in[i]);
        if (c == u'\r' && i + 1 < size && in[i + 1] == '\n') {
            continue;
        }
        if (c == u'\n' && i != lastBreak && ++lines % kLinesPerBlock != 0) {
            out[written++] = QChar::LineSeparator;
        } else {
            out[written++] = QChar(c);
        }
    }
    return written;
}

void toDocumentText(std::string_view text, QString& out) {
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) { // the program's own output: one pass, no decoding
        out.resize(static_cast<qsizetype>(text.size()));
        out.resize(toDocumentText(text.data(), static_cast<qsizetype>(text.size()), out.data()));
    } else {
        out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        QChar* const buffer = out.data();
        out.resize(toDocumentText(reinterpret_cast<const char16_t*>(buffer), out.size(), buffer));
    }
}

// A paragraph of the document is laid out whole whenever a line of it is
// shown, which for a megabyte takes a second, and longer still where a line
// must break inside a word. So a long line pasted by the user is kept in
// paragraphs of at most kLongestParagraph characters, each but the last
// ending in kContinued, which marks that the line goes on in the next
// paragraph: invisible, and no line break in the text the commands read or
// the user copies.
constexpr qsizetype kLongestParagraph = 4096;
constexpr QChar kContinued(0x2063); // INVISIBLE SEPARATOR

// The text with every line longer than kLongestParagraph cut into pieces, at
// a blank in the second half of a piece where there is one.
QString withContinuedParagraphs(const QString& text) {
    QString out;
    qsizetype copied = 0;    // the text before this is in `out`
    qsizetype lineStart = 0; // where the paragraph being written begins
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator ||
            c == QChar::LineSeparator) {
            lineStart = i + 1;
            continue;
        }
        if (i - lineStart < kLongestParagraph) {
            continue;
        }
        constexpr qsizetype kHalf = kLongestParagraph / 2;
        const qsizetype blank = QStringView(text).mid(i - kHalf, kHalf).lastIndexOf(u' ');
        qsizetype at = blank >= 0 ? i - kHalf + blank + 1 : i;
        if (text[at - 1].isHighSurrogate()) {
            --at;
        }
        out += QStringView(text).mid(copied, at - copied);
        out += kContinued;
        out += QChar::ParagraphSeparator;
        copied = at;
        lineStart = at;
    }
    if (copied == 0) {
        return text;
    }
    out += QStringView(text).mid(copied);
    return out;
}

// The document's characters as they stand, its paragraph and line separators
// written as `lineBreak`: CR LF for the commands, the platform's LF for a copy.
QString withLineBreaks(QString text, const QString& lineBreak) {
    text.replace(QString(kContinued) + QChar::ParagraphSeparator, QString());
    text.remove(kContinued);
    text.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
    text.replace(QChar::LineSeparator, lineBreak);
    return text;
}

// Qt's plain-text layout announces a new document size and asks for a repaint
// after every insertion, and the view then recomputes its scroll range and
// repaints: for a search that inserts a slice every few milliseconds, most of
// the time it would take. So a slice goes in with the layout's signals held
// back, and once a frame the view is told what they would have told it. This
// relies on how QPlainTextEdit follows its layout: the size through
// documentSizeChanged, the picture through a repaint of the viewport, the
// lines themselves laid out when painted. The output area's tests compare the
// view with one that follows every insertion, so a Qt that works otherwise
// shows up there.
void insertHeldBack(QTextCursor& end, const QString& text) {
    const QSignalBlocker quiet(end.document()->documentLayout());
    end.insertText(text);
}

void catchUpWithLayout(QPlainTextEdit& edit) {
    QAbstractTextDocumentLayout* layout = edit.document()->documentLayout();
    Q_EMIT layout->documentSizeChanged(layout->documentSize());
    edit.viewport()->update();
}

} // namespace

OutputArea::OutputArea(QWidget* parent, Clock clock)
    : QPlainTextEdit(parent), clock_(std::move(clock)) {
    // Lines wrap at the area's width, at a word boundary where there is one
    // and anywhere else. Qt's search for a break in a word longer than a line
    // takes time that grows with the square of the paragraph; the area keeps
    // paragraphs short (withContinuedParagraphs).
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    // An undo history of everything the program wrote would double the
    // memory of a long search for no use.
    setUndoRedoEnabled(false);
    // The view follows the end until the user moves it elsewhere, and again
    // once the user brings it back to the end.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!movingView_) {
            following_ = value == verticalScrollBar()->maximum();
        }
    });
    frame_.setSingleShot(true);
    connect(&frame_, &QTimer::timeout, this, &OutputArea::showFrame);
    // Once the window has nothing else to do, which a running search never
    // lets happen, whatever waits is shown at once rather than a frame later.
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (!isUpToDate()) {
                showPending();
            }
        });
    }
}

void OutputArea::append(std::string_view text) {
    pending_ += text;
    // Whatever gathered beyond a slice goes in at once, so that the text
    // waiting never grows beyond a slice and what was appended since.
    while (pending_.size() >= kSliceBytes) {
        insertSlice();
    }
    if (!frame_.isActive()) {
        const auto sinceFrame = clock_() - lastFrame_;
        const auto wait = std::clamp(
            std::chrono::duration_cast<std::chrono::milliseconds>(kFrameInterval - sinceFrame),
            std::chrono::milliseconds{0}, kFrameInterval);
        frame_.start(wait);
    }
}

void OutputArea::showFrame() {
    const bool more = !pending_.empty() || viewStale_;
    if (!pending_.empty()) {
        insertSlice();
    }
    if (viewStale_) {
        updateView();
    }
    if (more) {
        // One more frame tells whether the output goes on.
        frame_.start(kFrameInterval);
    } else if (burstFrom_) {
        announceBurst(*burstFrom_);
        burstFrom_.reset();
    }
}

void OutputArea::announceBurst(int from) {
    if (!QAccessible::isActive()) {
        return;
    }
    // A screen reader hears a long burst by its last lines, whole.
    QTextCursor added(document());
    added.movePosition(QTextCursor::End);
    const int end = added.position();
    int position = std::max(from, end - kAnnouncedCharacters);
    added.setPosition(position);
    added.setPosition(end, QTextCursor::KeepAnchor);
    QString announced = added.selectedText();
    if (position > from) {
        const auto lineEnd =
            announced.indexOf(QRegularExpression(QStringLiteral("[\\x{2028}\\x{2029}]")));
        announced.remove(0, lineEnd + 1);
        position += static_cast<int>(lineEnd + 1);
    }
    announceNewText(this, position, withLineBreaks(announced, QStringLiteral("\n")));
}

void OutputArea::showPending() {
    while (!pending_.empty()) {
        insertSlice();
    }
    if (viewStale_) {
        updateView();
    }
}

void OutputArea::keyPressEvent(QKeyEvent* event) {
    showPending();
    QPlainTextEdit::keyPressEvent(event);
}

void OutputArea::inputMethodEvent(QInputMethodEvent* event) {
    showPending();
    QPlainTextEdit::inputMethodEvent(event);
}

void OutputArea::insertFromMimeData(const QMimeData* source) {
    showPending();
    if (source == nullptr || !source->hasText()) {
        return; // plain text only, as the area offers it
    }
    insertPlainText(withContinuedParagraphs(source->text()));
}

void OutputArea::insertSlice() {
    // A slice ends at a line break, so that it ends a block, unless the text
    // waiting has none early enough.
    std::size_t size = pending_.size();
    if (size > kSliceBytes) {
        const std::size_t lineEnd = std::string_view(pending_).rfind('\n', kSliceBytes - 1);
        size = lineEnd != std::string_view::npos ? lineEnd + 1 : kSliceBytes;
    }
    toDocumentText(std::string_view(pending_).substr(0, size), slice_);
    pending_.erase(0, size);
    const QScopedValueRollback moving(movingView_, true);
    const QuietForScreenReaders quiet(this);
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    if (!burstFrom_) {
        burstFrom_ = end.position();
    }
    insertHeldBack(end, slice_);
    viewStale_ = true;
}

void OutputArea::updateView() {
    const QScopedValueRollback moving(movingView_, true);
    const QuietForScreenReaders quiet(this);
    catchUpWithLayout(*this);
    lastFrame_ = clock_();
    if (following_) {
        // Showing the last lines lays them out, which may add lines and so
        // move the end once more.
        QScrollBar* bar = verticalScrollBar();
        for (int attempt = 0; attempt < 4 && bar->value() != bar->maximum(); ++attempt) {
            bar->setValue(bar->maximum());
        }
    }
    viewStale_ = false;
}

std::string OutputArea::text() const {
    return withLineBreaks(document()->toRawText(), QStringLiteral("\r\n")).toStdString() + pending_;
}

void OutputArea::setText(std::string_view text) {
    pending_.clear();
    burstFrom_.reset();
    toDocumentText(text, slice_);
    setPlainText(slice_);
    following_ = true;
    viewStale_ = false;
}

void OutputArea::mouseDoubleClickEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    sinceDoubleClick_.start();
    doubleClickAt_ = event->position();
}

void OutputArea::mousePressEvent(QMouseEvent* event) {
    const bool tripleClick =
        event->button() == Qt::LeftButton && sinceDoubleClick_.isValid() &&
        sinceDoubleClick_.elapsed() < QApplication::doubleClickInterval() &&
        (event->position() - doubleClickAt_).manhattanLength() < QApplication::startDragDistance();
    QPlainTextEdit::mousePressEvent(event);
    if (!tripleClick) {
        return;
    }
    // Qt has selected the whole paragraph; keep the line that was clicked.
    sinceDoubleClick_.invalidate();
    const QTextCursor at = cursorForPosition(event->position().toPoint());
    const QTextBlock block = at.block();
    const QString paragraph = block.text();
    const int offset = at.positionInBlock();
    const auto begin = offset > 0 ? paragraph.lastIndexOf(QChar::LineSeparator, offset - 1) + 1 : 0;
    auto end = paragraph.indexOf(QChar::LineSeparator, offset);
    if (end < 0) {
        end = paragraph.size();
    }
    QTextCursor line(block);
    line.setPosition(block.position() + static_cast<int>(begin));
    line.setPosition(block.position() + static_cast<int>(end), QTextCursor::KeepAnchor);
    setTextCursor(line);
}

QMimeData* OutputArea::createMimeDataFromSelection() const {
    auto* mime = new QMimeData;
    mime->setText(withLineBreaks(textCursor().selectedText(), QStringLiteral("\n")));
    return mime;
}

} // namespace quandrelle
