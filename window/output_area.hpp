// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The large output area: plain text that the commands append to and that the
// user may edit, select and copy at any time, also during a search.
//
// A search for the primes writes 664,579 lines, far faster than a text
// document takes them in, and every insertion costs a layout of the lines at
// the end and a repaint. So appended text first waits here, and is shown in
// slices of a few milliseconds each, while the window goes on answering the
// user between them; the view follows the end and is repainted at most once
// a display frame. Text() always includes what still waits.
//
// The commands write CR LF line breaks; the document keeps paragraphs of
// several lines, so the area translates on the way in and out, and a triple
// click selects the line under the mouse, not the paragraph. The view follows the end unless the
// user has scrolled up to read. Copying offers plain text only: a rich text
// copy of millions of lines would cost seconds and hundreds of megabytes.

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointF>

#include <chrono>
#include <string>
#include <string_view>

namespace quandrelle {

class OutputArea : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit OutputArea(QWidget* parent);

    // Adds text at the end; it waits until shown.
    void append(std::string_view text);
    // Shows a slice of what waits when enough has gathered or a display frame
    // has passed, and brings the view up to date once a frame. Called often
    // while a search runs; most calls do nothing.
    void showPendingIfDue();
    // Shows everything that waits, and the view at once.
    void showPending();

    // The whole text with CR LF line breaks, what still waits included.
    [[nodiscard]] std::string text() const;
    // Replaces the whole text; what waited is dropped.
    void setText(std::string_view text);

protected:
    [[nodiscard]] QMimeData* createMimeDataFromSelection() const override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    using Clock = std::chrono::steady_clock;

    void insertSlice();
    void updateView();

    std::string pending_;     // appended, not yet in the document
    QString slice_;           // the document text of the slice being inserted
    bool following_ = true;   // the view keeps the end in sight
    bool movingView_ = false; // the view moves because text is shown, not by the user
    bool viewStale_ = false;  // inserted since the view was last brought up to date
    Clock::time_point lastFrame_{};
    QElapsedTimer sinceDoubleClick_; // a press soon after a double click is a triple click
    QPointF doubleClickAt_;
};

} // namespace quandrelle
