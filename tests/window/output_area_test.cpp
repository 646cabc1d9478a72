// SPDX-License-Identifier: GPL-3.0-or-later
// The output area of the real window: what it keeps, shows, selects and
// copies, also while a search pours lines into it.

#include "window/form1.hpp"
#include "window/output_area.hpp"
#include "window/output_text.hpp"

#include "commands/controls.hpp"
#include "tests/support/brute_force.hpp"
#include "tests/support/known_output.hpp"
#include "tests/support/output_lines.hpp"
#include "tests/support/pasted_texts.hpp"
#include "tests/support/window_input.hpp"
#include "tests/support/window_test_case.hpp"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using quandrelle::Control;
using quandrelle::OutputArea;
using namespace quandrelle::testing;

class OutputAreaTest : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void outputKeepsLineBreaksAndCopiesPlainText() {
        QTest::mouseClick(ui().Command1, Qt::LeftButton);
        QVERIFY(outputShown());
        QCOMPARE(ui().txtAusgabe->toPlainText().count('\n'), 6);
        QCOMPARE(ui().txtAusgabe->toPlainText().count('\r'), 0);
        ui().txtAusgabe->selectAll();
        ui().txtAusgabe->copy();
        const QMimeData* copied = QApplication::clipboard()->mimeData();
        QVERIFY(copied != nullptr);
        QCOMPARE(copied->formats(), QStringList{"text/plain"});
        QCOMPARE(copied->text(),
                 QString::fromUtf8(kReportFor44.data(), kReportFor44.size()).replace("\r\n", "\n"));
    }

    // After a listing and some typing, select all and copy give exactly
    // the text the commands read, but for the platform's line breaks.
    void copyGivesTheWholeText() {
        setUpPrimeListing(ui(), 4);
        QTest::mouseClick(ui().Command3, Qt::LeftButton);
        QVERIFY(outputShown());
        ui().txtAusgabe->setFocus();
        ui().txtAusgabe->moveCursor(QTextCursor::End);
        QTest::keyClicks(ui().txtAusgabe, "Notiz");
        ui().txtAusgabe->insertPlainText(QString(QChar::Nbsp) + "und\tmehr\n");
        ui().txtAusgabe->selectAll();
        ui().txtAusgabe->copy();
        const std::string text = output();
        QVERIFY(text.ends_with(finishedLine() + "Notiz\u00a0und\tmehr\r\n"));
        QCOMPARE(QApplication::clipboard()->text(),
                 QString::fromStdString(text).replace("\r\n", "\n"));
    }

    // The output keeps many lines to a paragraph; a triple click still
    // selects just the line under the mouse.
    void tripleClickSelectsTheLineUnderTheMouse() {
        QTest::mouseClick(ui().Command1, Qt::LeftButton);
        QTest::mouseClick(ui().Command1, Qt::LeftButton);
        QVERIFY(outputShown());
        const QTextCursor found = ui().txtAusgabe->document()->find(QStringLiteral("S(n)="));
        QVERIFY(!found.isNull());
        const QPoint at = ui().txtAusgabe->cursorRect(found).center();
        QWidget* viewport = ui().txtAusgabe->viewport();
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
        QCOMPARE(ui().txtAusgabe->textCursor().selectedText(), QString(" S(n)=  40"));
        // A pasted line of 10,000 characters, cut into paragraphs, is one
        // line: a triple click on any piece selects all of it.
        QString words;
        while (words.size() < 10'000) {
            words += QStringLiteral("Teiler ");
        }
        QApplication::clipboard()->setText("first\n" + words + "\nlast");
        ui().txtAusgabe->setFocus();
        QTest::keyClick(ui().txtAusgabe, Qt::Key_V, Qt::ControlModifier);
        QTextCursor piece(ui().txtAusgabe->document());
        piece.setPosition(ui().txtAusgabe->document()->characterCount() - 8'000);
        ui().txtAusgabe->setTextCursor(piece);
        ui().txtAusgabe->ensureCursorVisible();
        const QPoint inPiece = ui().txtAusgabe->cursorRect(piece).center();
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, inPiece);
        QTest::mousePress(viewport, Qt::LeftButton, {}, inPiece);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, inPiece);
        ui().txtAusgabe->copy();
        QCOMPARE(QApplication::clipboard()->text(), words);
    }

    // While a listing pours in, the user scrolls up to read and selects a
    // line; the view stays there and the selection holds until the end.
    void scrollingUpAndSelectingDuringAListing() {
        setUpPrimeListing(ui(), 6);
        QPlainTextEdit* area = ui().txtAusgabe;
        QScrollBar* bar = area->verticalScrollBar();
        bool acted = false;
        // As soon as the view has followed the first lines down, the user
        // acts, through the event queue like real input.
        connect(bar, &QScrollBar::valueChanged, this, [&](int value) {
            if (!acted && value > 0) {
                acted = true;
                QMetaObject::invokeMethod(
                    this,
                    [&] {
                        bar->triggerAction(QAbstractSlider::SliderToMinimum);
                        QTextCursor line(area->document()->findBlockByNumber(1));
                        line.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
                        area->setTextCursor(line);
                    },
                    Qt::QueuedConnection);
            }
        });
        QTest::mouseClick(ui().Command3, Qt::LeftButton);
        QVERIFY(acted);
        QVERIFY(output().ends_with(finishedLine()));
        QCOMPARE(bar->value(), 0);
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(area->textCursor().selectedText(), QString(" 2  Primfaktoren: 2 ' 1 , "));
    }

    // Pasted text wraps at the area's width, inside a word where a line has
    // no blank, and reads back and copies exactly as pasted, but for the
    // reader's line breaks. (A megabyte without a blank once froze the
    // window; ctest's time limit for this test catches a relapse, the
    // benchmark measures how long the window waits.)
    void pastedTextWrapsAndReadsBackExactly_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("copied");
        for (const PastedText& text : pastedTexts()) {
            QTest::newRow(text.name) << text.pasted << text.copied;
        }
    }
    void pastedTextWrapsAndReadsBackExactly() {
        QFETCH(QString, line);
        QFETCH(QString, copied);
        QApplication::clipboard()->setText(line);
        QPlainTextEdit* area = ui().txtAusgabe;
        area->setFocus();
        QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(QString::fromStdString(output()), QString(copied).replace("\n", "\r\n"));
        area->selectAll();
        area->copy();
        QCOMPARE(QApplication::clipboard()->text(), copied);
        // The end of the paste is in view, in lines no wider than the area.
        QVERIFY(outputShown());
        const QTextBlock last = area->document()->lastBlock();
        QVERIFY(last.layout()->lineCount() > 0);
        for (int i = 0; i < last.layout()->lineCount(); ++i) {
            QVERIFY(last.layout()->lineAt(i).naturalTextWidth() <= area->viewport()->width());
        }
        QVERIFY(last.layout()->lineCount() >= last.length() / 200);
        QTest::mouseClick(ui().Command1, Qt::LeftButton);
        QVERIFY(output().ends_with(kReportFor44));
    }

    // Where a long pasted line is cut, the screen shows one line going on:
    // deleting or typing there changes the text as the screen shows it.
    void editingAtACutDoesWhatTheScreenShows() {
        QString line;
        for (int i = 0; line.size() < 5000; ++i) {
            line += QString::number(i % 10);
        }
        QPlainTextEdit* area = ui().txtAusgabe;
        const auto pasteAndPlaceCursor = [&](bool afterCut) {
            QApplication::clipboard()->setText(line);
            ui().txtAusgabe->setText(std::string_view{});
            area->setFocus();
            QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier);
            const QTextBlock second = area->document()->firstBlock().next();
            QVERIFY(second.isValid());
            QTextCursor cursor(area->document());
            cursor.setPosition(afterCut ? second.position() : second.position() - 1);
            area->setTextCursor(cursor);
        };
        // A line without a blank is cut after its first kLongestParagraph characters.
        constexpr qsizetype cut = quandrelle::kLongestParagraph;
        const auto expect = [&](const QString& text) {
            QCOMPARE(QString::fromStdString(output()), text);
            area->selectAll();
            area->copy();
            QCOMPARE(QApplication::clipboard()->text(), QString(text).replace("\r\n", "\n"));
        };
        pasteAndPlaceCursor(true);
        QTest::keyClick(area, Qt::Key_Backspace);
        expect(QString(line).remove(cut - 1, 1));
        pasteAndPlaceCursor(false);
        QTest::keyClick(area, Qt::Key_Backspace);
        expect(QString(line).remove(cut - 1, 1));
        pasteAndPlaceCursor(false);
        QTest::keyClick(area, Qt::Key_Delete);
        expect(QString(line).remove(cut, 1));
        pasteAndPlaceCursor(true);
        QTest::keyClick(area, Qt::Key_Delete);
        expect(QString(line).remove(cut, 1));
        pasteAndPlaceCursor(true);
        QTest::keyClicks(area, "ab");
        expect(QString(line).insert(cut, "ab"));
        pasteAndPlaceCursor(true);
        QTest::keyClick(area, Qt::Key_Return);
        expect(QString(line).insert(cut, "\r\n"));
        pasteAndPlaceCursor(true);
        QTest::keyClick(area, Qt::Key_Return);
        QTest::keyClick(area, Qt::Key_Backspace);
        expect(line);
    }

    // Hit lines reach the output area in batches; the text must be exactly
    // what appending each line at once would give, also with other output
    // (a report clicked during the search) in between.
    void batchedOutputIsExactlyTheLinesInOrder() {
        setUpPrimeListing(ui(), 6);
        // At the 1000th prime the light bulb is clicked; the report comes
        // where the search stood when the click was handled.
        int hits = 0;
        int reportAfter = -1; // hit lines before the report
        window().onAppend = [&](std::string_view text) {
            if (text.find("Primfaktoren:") != std::string_view::npos && ++hits == 1000) {
                queueUserAction([this] { QTest::mouseClick(ui().Command1, Qt::LeftButton); });
            }
            if (text.starts_with("\r\n n =") && reportAfter < 0) {
                reportAfter = hits;
            }
        };
        QTest::mouseClick(ui().Command3, Qt::LeftButton);

        const auto sigma = divisorSums(1'000'000);
        std::string expected = startedLine();
        int lines = 0;
        for (std::uint32_t n = 2; n <= 1'000'000; ++n) {
            if (sigma[n] == n + 1) {
                if (lines++ == reportAfter) {
                    expected += kReportFor44;
                }
                expected += hitLine(n);
            }
        }
        expected += finishedLine();
        QCOMPARE(lines, 78498);
        QVERIFY(reportAfter >= 1000 && reportAfter < lines);
        QVERIFY(output() == expected);
        QVERIFY(outputShown());
        // The view followed the end of the text.
        QScrollBar* bar = ui().txtAusgabe->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
    }

    // Output goes into the document with the layout's announcements held
    // back, and the view is told once a frame what they would have said. The
    // view must then stand exactly where a view that heard every insertion
    // stands: a Qt that follows its layout some other way fails here.
    void viewCatchesUpLikeOneThatFollowedEveryInsertion() {
        OutputArea* area = ui().txtAusgabe;
        for (int i = 0; i < 3000; ++i) {
            area->append("Zeile " + std::to_string(i) + (i % 7 == 0 ? std::string(150, 'w') : "") +
                         "\r\n");
        }
        QVERIFY(outputShown());
        QPlainTextEdit plain(&window());
        plain.setGeometry(area->geometry());
        plain.setFont(area->font());
        plain.setWordWrapMode(area->wordWrapMode());
        plain.setVerticalScrollBarPolicy(area->verticalScrollBarPolicy());
        plain.setHorizontalScrollBarPolicy(area->horizontalScrollBarPolicy());
        plain.show();
        QTextCursor end(plain.document());
        end.insertText(area->document()->toRawText());
        plain.verticalScrollBar()->setValue(plain.verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        QCOMPARE(plain.document()->blockCount(), area->document()->blockCount());
        QVERIFY(area->verticalScrollBar()->maximum() > 0);
        QCOMPARE(area->verticalScrollBar()->maximum(), plain.verticalScrollBar()->maximum());
        QCOMPARE(area->verticalScrollBar()->value(), plain.verticalScrollBar()->value());
        const QPoint topLeft(4, 4);
        QCOMPARE(area->cursorForPosition(topLeft).position(),
                 plain.cursorForPosition(topLeft).position());
    }

    // New output follows the end, unless the user has scrolled up to read.
    void outputStaysWhereTheUserScrolled() {
        for (int i = 0; i < 5; ++i) {
            QTest::mouseClick(ui().Command1, Qt::LeftButton);
        }
        QVERIFY(outputShown());
        QScrollBar* bar = ui().txtAusgabe->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        bar->setValue(0);
        QTest::mouseClick(ui().Command1, Qt::LeftButton);
        QVERIFY(outputShown());
        QCOMPARE(bar->value(), 0);
        bar->setValue(bar->maximum());
        QTest::mouseClick(ui().Command1, Qt::LeftButton);
        QVERIFY(outputShown());
        QCOMPARE(bar->value(), bar->maximum());
    }
};

QUANDRELLE_WINDOW_TEST_MAIN(OutputAreaTest)

#include "output_area_test.moc"
