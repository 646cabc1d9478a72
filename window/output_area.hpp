// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The large output area: plain text that the commands append to and that the
// user may edit, select and copy at any time, also during a search.
//
// A search for the primes writes 664,579 lines, far faster than a text
// document takes them in, and every insertion costs a layout of the lines at
// the end and a repaint. So appended text first waits here and goes into the
// document in slices of a few milliseconds each, while the window goes on
// answering the user between them; the view follows the end and is brought
// up to date at most once a display frame, and everything is shown as soon as
// the window has nothing else to do. The area schedules all of this itself,
// on the window's clock. text() always includes what still waits.
//
// The commands write CR LF line breaks; the document keeps paragraphs of
// several lines, so the area translates on the way in and out, and a triple
// click selects the line under the mouse, not the paragraph. The view
// follows the end unless the user has scrolled up to read. Copying offers
// plain text only: a rich text copy of millions of lines would cost seconds
// and hundreds of megabytes. A screen reader hears of a burst of output once
// it has ended, not of every slice.

#include "window/pace.hpp"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointF>
#include <QTimer>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quandrelle {

class OutputArea : public QPlainTextEdit {
    Q_OBJECT
public:
    OutputArea(QWidget* parent, Clock clock);

    // Adds text at the end. It is shown within a display frame, or at once
    // in slices when much has gathered, so that what waits stays small.
    void append(std::string_view text);

    // Whether everything appended is in the document and the view up to date.
    [[nodiscard]] bool isUpToDate() const { return pending_.empty() && !viewStale_; }

    // The whole text with CR LF line breaks, what still waits included.
    [[nodiscard]] std::string text() const;
    // Replaces the whole text; what waited is dropped.
    void setText(std::string_view text);

protected:
    // What the user types, pastes or drops goes into the whole text: what
    // waits is shown first.
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    [[nodiscard]] QMimeData* createMimeDataFromSelection() const override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The area's guarantees, kept after every change of the document,
    // whichever way it came: (a) no paragraph is longer than
    // kLongestParagraph characters, whose layout takes well under a display
    // frame; (b) the text read back (text(), a copy, a drag out) is what was
    // put in, line breaks written as the reader asks and every other
    // character as it was; (c) the screen shows what reads back. The ways
    // in are typing, input methods, held keys, paste, drag and drop,
    // deleting across cuts, the context menu, and the program's appends and
    // setText (the undo history is off). Their text goes in one way, which
    // keeps the characters a document would take for something else; each
    // notes the stretch it changed; the stretch is put right before the
    // event that changed it returns, or, for a way in without an event of
    // its own here, as soon as the window next handles its events.
    void noteChange(int position, int removed, int added);
    void keepGuarantees();
    void insertSlice();
    void showPending();
    void showFrame();
    void announceBurst(int from);
    void updateView();

    Clock clock_;
    QTimer frame_;                 // the next display frame, while output comes
    std::string pending_;          // appended, not yet in the document
    QString slice_;                // the document text of the slice being inserted
    bool following_ = true;        // the view keeps the end in sight
    bool movingView_ = false;      // the view moves because text is shown, not by the user
    bool viewStale_ = false;       // inserted since the view was last brought up to date
    std::optional<int> burstFrom_; // where the text of the current burst of output begins
    int changedFrom_ = -1;         // the stretch changed since the guarantees were kept,
    int changedTo_ = -1;           // or -1
    std::optional<std::pair<int, int>> lastChange_; // where the last change began, what it added
    bool keeping_ = false;                          // the area's own changes, which keep them
    bool keepQueued_ = false;
    TimePoint lastFrame_{};
    QElapsedTimer sinceDoubleClick_; // a press soon after a double click is a triple click
    QPointF doubleClickAt_;
};

} // namespace quandrelle
