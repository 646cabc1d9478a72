// SPDX-License-Identifier: GPL-3.0-or-later
#include "output_area.hpp"

#include "accessibility.hpp"
#include "output_text.hpp"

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
#include <vector>

namespace quandrelle {

namespace {

// A slice of this much text goes into the document in a few milliseconds; the
// window answers the user between slices.
constexpr std::size_t kSliceBytes = std::size_t{128} * 1024;

// A screen reader hears at most this much of a burst of output.
constexpr int kAnnouncedCharacters = 4096;

// The paragraph breaks that cut a long pasted line carry this property in
// their character format, which stays with them wherever paragraphs split
// or join around them. Text put in (putIn) comes without it; Enter gives a new paragraph break the
// format of the character after the cursor, and no empty piece, where that would be the cut's, is
// left standing.
constexpr int kCutProperty = QTextFormat::UserProperty + 1;

// U+FDD0 and U+FDD1 are Qt's frame markers: a text document takes either
// for a paragraph break. Whichever way it comes in, each is kept as U+FFFD
// that carries the character it stands for in this property of its format.
constexpr int kStandsForProperty = QTextFormat::UserProperty + 2;
constexpr QChar kStandIn = QChar::ReplacementCharacter;

bool isFrameMarker(QChar c) {
    return c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1;
}

// A format that marks neither a cut nor a stand-in.
QTextCharFormat withoutMarks(QTextCharFormat format) {
    format.clearProperty(kCutProperty);
    format.clearProperty(kStandsForProperty);
    return format;
}

// Puts text in at the cursor, over its selection, as every way in does:
// each frame marker as its stand-in, every other character without the marks
// of a cut or a stand-in, whatever format the characters beside it would
// lend it.
void putIn(QTextCursor& cursor, const QString& text) {
    const QTextCharFormat plain = withoutMarks(cursor.charFormat());
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isFrameMarker(text[i])) {
            cursor.insertText(text.mid(from, i - from), plain);
            QTextCharFormat standIn = plain;
            standIn.setProperty(kStandsForProperty, text[i].unicode());
            cursor.insertText(QString(kStandIn), standIn);
            from = i + 1;
        }
    }
    cursor.insertText(from == 0 ? text : text.mid(from), plain);
}

// `text` as a text cursor puts it in the document, read as its selectedText()
// gives it: CR LF, CR, LF, U+2029 and the frame markers each a paragraph
// break, U+2029.
QString asInserted(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::replace_if(
        text.begin(), text.end(),
        [](QChar c) { return c == u'\r' || c == u'\n' || isFrameMarker(c); },
        QChar(QChar::ParagraphSeparator));
    return text;
}

// Puts a cut at the cursor: a paragraph break that carries the mark.
void insertCut(QTextCursor& cursor) {
    QTextCharFormat cut = withoutMarks(cursor.charFormat());
    cut.setProperty(kCutProperty, true);
    cursor.insertBlock(cursor.blockFormat(), cut);
}

// Whether the paragraph break before `block` is a cut.
bool followsCut(const QTextBlock& block) {
    return block.isValid() && block.position() > 0 && block.charFormat().hasProperty(kCutProperty);
}

// The positions of the cuts among the document positions from ≤ p < to,
// counted from `from`.
std::vector<qsizetype> cutsBetween(const QTextDocument& document, int from, int to) {
    std::vector<qsizetype> cuts;
    for (QTextBlock block = document.findBlock(from).next();
         block.isValid() && block.position() - 1 < to; block = block.next()) {
        if (block.position() - 1 >= from && followsCut(block)) {
            cuts.push_back(block.position() - 1 - from);
        }
    }
    return cuts;
}

// Calls visit(position, length, format) for each run of characters of one
// format among the document positions from ≤ p < to (runs may reach beyond).
template <typename Visit>
void forEachRun(const QTextDocument& document, int from, int to, Visit visit) {
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        for (auto run = block.begin(); !run.atEnd(); ++run) {
            const QTextFragment fragment = run.fragment();
            visit(fragment.position(), fragment.length(), fragment.charFormat());
        }
    }
}

QString readableRange(const QTextDocument& document, QString raw, int from, QStringView lineBreak) {
    const int to = from + static_cast<int>(raw.size());
    forEachRun(document, from, to, [&](int position, int length, const QTextCharFormat& format) {
        if (!format.hasProperty(kStandsForProperty)) {
            return;
        }
        const auto original = static_cast<char16_t>(format.intProperty(kStandsForProperty));
        for (int p = std::max(position, from); p < std::min(position + length, to); ++p) {
            if (raw[p - from] == kStandIn) {
                raw[p - from] = QChar(original);
            }
        }
    });
    std::vector<qsizetype> cuts = cutsBetween(document, from, to);
    return readableText(std::move(raw), cuts, lineBreak);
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
    putIn(end, text);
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
    // paragraphs short (toPastedDocumentText).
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
    connect(document(), &QTextDocument::contentsChange, this, &OutputArea::noteChange);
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
    // The user may have deleted text during the burst: its start may lie
    // beyond the end now.
    from = std::min(from, end);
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
    announceNewText(this, position, readableRange(*document(), announced, position, u"\n"));
}

void OutputArea::showPending() {
    while (!pending_.empty()) {
        insertSlice();
    }
    if (viewStale_) {
        updateView();
    }
}

void OutputArea::noteChange(int position, int removed, int added) {
    if (keeping_) {
        return;
    }
    lastChange_ = {position, added};
    if (changedFrom_ < 0) {
        changedFrom_ = position;
        changedTo_ = position + added;
    } else {
        // What lay after the change moved with it.
        if (changedTo_ > position) {
            changedTo_ = std::max(changedTo_ + added - removed, position);
        }
        changedFrom_ = std::min(changedFrom_, position);
        changedTo_ = std::max(changedTo_, position + added);
    }
    if (!keepQueued_) {
        keepQueued_ = true;
        QMetaObject::invokeMethod(this, &OutputArea::keepGuarantees, Qt::QueuedConnection);
    }
}

void OutputArea::keepGuarantees() {
    keepQueued_ = false;
    if (changedFrom_ < 0) {
        return;
    }
    QTextDocument& paragraphs = *document();
    const int last = paragraphs.characterCount() - 1;
    const int from = std::clamp(changedFrom_, 0, last);
    int to = std::clamp(changedTo_, from, last);
    changedFrom_ = changedTo_ = -1;
    const QScopedValueRollback keeping(keeping_, true);
    QTextCursor edit(&paragraphs);
    edit.beginEditBlock();
    // Mostly nothing is wrong: a pass over the stretch's paragraphs.
    // Text typed right after a stand-in takes its format; it stands for
    // nothing but itself.
    std::vector<std::pair<int, int>> typed;
    forEachRun(paragraphs, from, to, [&](int position, int length, const QTextCharFormat& format) {
        if (format.hasProperty(kStandsForProperty)) {
            for (int p = std::max(position, from); p < std::min(position + length, to); ++p) {
                if (paragraphs.characterAt(p) != kStandIn) {
                    typed.emplace_back(p, p + 1);
                }
            }
        }
    });
    for (const auto& [begin, end] : typed) {
        edit.setPosition(begin);
        edit.setPosition(end, QTextCursor::KeepAnchor);
        QTextCharFormat format = edit.charFormat();
        format.clearProperty(kStandsForProperty);
        edit.setCharFormat(format);
    }
    // From the paragraph before the change to the one after it: a piece
    // emptied or joined there may leave a cut beside an empty line.
    QTextBlock block = paragraphs.findBlock(from);
    if (block.previous().isValid()) {
        block = block.previous();
    }
    int position = block.position();
    while (position <= to + 1 && position < paragraphs.characterCount()) {
        block = paragraphs.findBlock(position);
        if (!block.isValid()) {
            break;
        }
        const int start = block.position();
        if (followsCut(block) && (block.length() == 1 || block.previous().length() == 1)) {
            // A cut beside an empty piece would show a line break that does
            // not read back: the pieces join.
            edit.setPosition(start - 1);
            edit.deleteChar();
            --to;
            position = paragraphs.findBlock(start - 1).position();
            continue;
        }
        if (block.length() - 1 > kLongestParagraph) {
            const std::vector<qsizetype> cuts = cutsFor(block.text());
            // From the last, so that each position still holds.
            for (std::size_t i = cuts.size(); i-- > 0;) {
                edit.setPosition(start + static_cast<int>(cuts[i]));
                insertCut(edit);
            }
            to += static_cast<int>(cuts.size());
            block = paragraphs.findBlock(start);
            position = start + block.length();
            for (std::size_t piece = 0; piece < cuts.size(); ++piece) {
                block = block.next();
                position += block.length();
            }
            continue;
        }
        position = start + block.length();
    }
    edit.endEditBlock();
}

void OutputArea::keyPressEvent(QKeyEvent* event) {
    showPending();
    // At a cut, the screen shows one line going on: Backspace and Delete
    // remove the character before or after the cut, not the cut. A
    // selection of nothing but a cut (Shift+Left at the start of a piece)
    // shows no character: they act as if nothing were selected.
    QTextCursor cursor = textCursor();
    const bool backspace = event->key() == Qt::Key_Backspace &&
                           (event->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier;
    const bool deleting = backspace || event->matches(QKeySequence::Delete);
    if (deleting && cursor.hasSelection() &&
        std::ssize(cutsBetween(*document(), cursor.selectionStart(), cursor.selectionEnd())) ==
            cursor.selectionEnd() - cursor.selectionStart()) {
        cursor.setPosition(backspace ? cursor.selectionStart() : cursor.selectionEnd());
        setTextCursor(cursor);
    }
    if (deleting && !cursor.hasSelection()) {
        const QTextBlock block = cursor.block();
        if (backspace && cursor.atBlockStart() && followsCut(block)) {
            cursor.setPosition(block.position() - 1);
            cursor.deletePreviousChar();
            setTextCursor(cursor);
            keepGuarantees();
            return;
        }
        if (!backspace && cursor.atBlockEnd() && followsCut(block.next())) {
            cursor.setPosition(block.next().position());
            cursor.deleteChar();
            setTextCursor(cursor);
            keepGuarantees();
            return;
        }
    }
    // Qt puts a key's text in itself, in the format of the character beside
    // it and with a frame marker taken for a paragraph break. That changes
    // only a frame marker and a U+FFFD, which would stand for the frame
    // marker of a stand-in beside it: where Qt put in a key's text with
    // either, the text goes in again as every text does.
    lastChange_.reset();
    QPlainTextEdit::keyPressEvent(event);
    const QString typed = event->text();
    if (lastChange_ && std::any_of(typed.begin(), typed.end(),
                                   [](QChar c) { return c == kStandIn || isFrameMarker(c); })) {
        const QString inserted = asInserted(typed);
        const auto [position, added] = *lastChange_;
        if (added >= inserted.size()) {
            QTextCursor stretch(document());
            stretch.setPosition(position + added - static_cast<int>(inserted.size()));
            stretch.setPosition(position + added, QTextCursor::KeepAnchor);
            if (stretch.selectedText() == inserted) {
                putIn(stretch, typed);
            }
        }
    }
    keepGuarantees();
}

void OutputArea::inputMethodEvent(QInputMethodEvent* event) {
    showPending();
    // The text an input method commits goes in as every text does; Qt
    // shows what is still being composed.
    if (!isReadOnly() && (!event->commitString().isEmpty() || event->replacementLength() > 0)) {
        QTextCursor cursor = textCursor();
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        cursor.setPosition(cursor.position() + event->replacementStart());
        cursor.setPosition(cursor.position() + event->replacementLength(), QTextCursor::KeepAnchor);
        putIn(cursor, event->commitString());
        cursor.endEditBlock();
        setTextCursor(cursor);
        QInputMethodEvent composing(event->preeditString(), event->attributes());
        QPlainTextEdit::inputMethodEvent(&composing);
    } else {
        QPlainTextEdit::inputMethodEvent(event);
    }
    keepGuarantees();
}

void OutputArea::insertFromMimeData(const QMimeData* source) {
    showPending();
    if (source == nullptr || !source->hasText()) {
        return; // plain text only, as the area offers it
    }
    QTextCursor cursor = textCursor();
    const QString pasted = toPastedDocumentText(source->text());
    // Long lines are cut as they go in: a paragraph of a megabyte would be
    // laid out whole, in seconds, before it could be cut where it landed.
    cursor.beginEditBlock();
    const int start = cursor.selectionStart();
    bool first = true;
    for (const QStringView line : QStringView(pasted).split(u'\n')) {
        if (!first) {
            putIn(cursor, QStringLiteral("\n"));
        }
        first = false;
        qsizetype from = 0;
        for (const qsizetype at : cutsFor(line)) {
            putIn(cursor, line.mid(from, at - from).toString());
            insertCut(cursor);
            from = at;
        }
        putIn(cursor, line.mid(from).toString());
    }
    cursor.endEditBlock();
    // Noted here as well: a drop wraps this in an edit block of Qt's, whose
    // change the document announces only when the drop is done. The lines
    // that the paste joins at its ends may still be too long.
    noteChange(start, 0, cursor.position() - start);
    keepGuarantees();
    setTextCursor(cursor);
    ensureCursorVisible();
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
    const int start = end.position();
    {
        // The program's text goes in without the marks of cuts and stand-ins,
        // and its lines are short: only a paragraph that it joins at the end,
        // or text without line breaks, can grow beyond the bound.
        const QScopedValueRollback keeping(keeping_, true);
        insertHeldBack(end, slice_);
    }
    for (QTextBlock block = document()->findBlock(start); block.isValid(); block = block.next()) {
        if (block.length() - 1 > kLongestParagraph) {
            noteChange(block.position(), 0, block.length());
        }
    }
    keepGuarantees();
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
    return readableRange(*document(), document()->toRawText(), 0, u"\r\n").toStdString() + pending_;
}

void OutputArea::setText(std::string_view text) {
    pending_.clear();
    burstFrom_.reset();
    toDocumentText(text, slice_);
    clear();
    QTextCursor start = textCursor();
    putIn(start, slice_);
    moveCursor(QTextCursor::Start);
    keepGuarantees();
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
    // Qt has selected the whole paragraph; keep the line that was clicked,
    // the whole of it where cuts split it into paragraphs.
    sinceDoubleClick_.invalidate();
    const QTextCursor at = cursorForPosition(event->position().toPoint());
    QTextBlock first = at.block();
    const int offset = at.positionInBlock();
    qsizetype begin =
        offset > 0 ? first.text().lastIndexOf(QChar::LineSeparator, offset - 1) + 1 : 0;
    while (begin == 0 && followsCut(first)) {
        first = first.previous();
        begin = first.text().lastIndexOf(QChar::LineSeparator) + 1;
    }
    QTextBlock last = at.block();
    qsizetype end = last.text().indexOf(QChar::LineSeparator, offset);
    while (end < 0 && followsCut(last.next())) {
        last = last.next();
        end = last.text().indexOf(QChar::LineSeparator);
    }
    if (end < 0) {
        end = last.text().size();
    }
    QTextCursor line(document());
    line.setPosition(first.position() + static_cast<int>(begin));
    line.setPosition(last.position() + static_cast<int>(end), QTextCursor::KeepAnchor);
    setTextCursor(line);
}

QMimeData* OutputArea::createMimeDataFromSelection() const {
    auto* mime = new QMimeData;
    const QTextCursor selection = textCursor();
    mime->setText(
        readableRange(*document(), selection.selectedText(), selection.selectionStart(), u"\n"));
    return mime;
}

} // namespace quandrelle
