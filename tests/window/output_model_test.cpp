// SPDX-License-Identifier: GPL-3.0-or-later
// The output area against a plain string that applies the same edits: seeded
// random sequences of pastes of hostile texts, typing, an input method's
// text, Backspace and Delete at and across cuts, selections with keys,
// copies and cuts, undo and redo, drops and the program's own output; and
// the cases once found broken, each a row of its own. After every step the
// area reads back exactly the model, no paragraph is longer than the bound,
// and every empty paragraph the screen shows is an empty line of the text.
// QUANDRELLE_MODEL_SEEDS=<first>-<last> (or one seed) runs those seeds in
// place of the fixed ones. A failing seed replays alone:
//
//   QUANDRELLE_MODEL_SEEDS=29 output_model_tests "randomEditsKeepTheText:seed 29"

#include "window/output_area.hpp"
#include "window/output_text.hpp"

#include "tests/support/known_output.hpp"
#include "tests/support/pasted_texts.hpp"
#include "tests/support/window_test_case.hpp"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace quandrelle;
using namespace quandrelle::testing;

namespace {

// The seeds the tests run. A seed whose steps paste the megabyte of short
// lines takes up to two and a half minutes, since every later step reads
// back a quarter of a million paragraphs: these are the first 16 seeds that
// do not, which take about half a second each (one to four seconds under
// AddressSanitizer). QUANDRELLE_MODEL_SEEDS runs every seed of a range.
constexpr unsigned kSeeds[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 14, 15, 17, 18, 19, 20};

QString withLineFeeds(QStringView text) {
    QString out(text.size(), Qt::Uninitialized);
    QChar* end = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n') {
                continue;
            }
            *end++ = u'\n';
        } else if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            *end++ = u'\n';
        } else {
            *end++ = c;
        }
    }
    out.truncate(end - out.data());
    return out;
}

} // namespace

class OutputModelTest : public WindowTestCase {
    Q_OBJECT

private:
    QString model_; // the text as the user made it, LF line breaks

    [[nodiscard]] QPlainTextEdit* area() const { return ui().txtAusgabe; }

    // The document positions from ≤ p < to as a copy of them reads.
    [[nodiscard]] QString copied(int from, int to) const {
        if (from == to) {
            return {};
        }
        const QTextCursor kept = area()->textCursor();
        QTextCursor stretch(area()->document());
        stretch.setPosition(from);
        stretch.setPosition(to, QTextCursor::KeepAnchor);
        area()->setTextCursor(stretch);
        area()->copy();
        area()->setTextCursor(kept);
        return QApplication::clipboard()->text();
    }
    // The text before a document position, as it reads: where the cursor
    // stands in the model.
    [[nodiscard]] qsizetype modelPosition(int position) const { return copied(0, position).size(); }
    [[nodiscard]] std::pair<qsizetype, qsizetype> modelSelection() const {
        const QTextCursor cursor = area()->textCursor();
        const qsizetype from = modelPosition(cursor.selectionStart());
        return {from, from + copied(cursor.selectionStart(), cursor.selectionEnd()).size()};
    }
    void replaceSelection(const QString& text) {
        const auto [from, to] = modelSelection();
        model_.replace(from, to - from, text);
    }
    // One code point before or after a model position.
    [[nodiscard]] qsizetype codePointBefore(qsizetype at) const {
        return at >= 2 && model_[at - 1].isLowSurrogate() && model_[at - 2].isHighSurrogate() ? 2
                                                                                              : 1;
    }
    [[nodiscard]] qsizetype codePointAfter(qsizetype at) const {
        return at + 1 < model_.size() && model_[at].isHighSurrogate() &&
                       model_[at + 1].isLowSurrogate()
                   ? 2
                   : 1;
    }

    void paste(const QString& text) {
        replaceSelection(withLineFeeds(text));
        QApplication::clipboard()->setText(text);
        QTest::keyClick(area(), Qt::Key_V, Qt::ControlModifier);
    }
    // Key presses that carry each character, as a keyboard layout sends
    // them, surrogate pairs whole.
    void type(const QString& text) {
        replaceSelection(text);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype size = text[i].isHighSurrogate() ? 2 : 1;
            QTest::sendKeyEvent(QTest::Click, area(), Qt::Key_unknown, text.mid(i, size),
                                Qt::NoModifier);
            i += size - 1;
        }
    }
    // Text in one key press, as a compose sequence may send it.
    void typeAtOnce(const QString& text) {
        replaceSelection(text);
        QTest::sendKeyEvent(QTest::Click, area(), Qt::Key_unknown, text, Qt::NoModifier);
    }
    // Text an input method commits.
    void commit(const QString& text) {
        replaceSelection(text);
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(area(), &event);
    }
    void enter() {
        replaceSelection(QStringLiteral("\n"));
        QTest::keyClick(area(), Qt::Key_Return);
    }
    void backspace() {
        const auto [from, to] = modelSelection();
        if (from != to) {
            model_.remove(from, to - from);
        } else if (from > 0) {
            const qsizetype size = codePointBefore(from);
            model_.remove(from - size, size);
        }
        QTest::keyClick(area(), Qt::Key_Backspace);
    }
    void deleteForward() {
        const auto [from, to] = modelSelection();
        if (from != to) {
            model_.remove(from, to - from);
        } else if (from < model_.size()) {
            model_.remove(from, codePointAfter(from));
        }
        QTest::keyClick(area(), Qt::Key_Delete);
    }
    void copyOrCut(bool cut) {
        const auto [from, to] = modelSelection();
        const QString selected = model_.mid(from, to - from);
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(area(), cut ? Qt::Key_X : Qt::Key_C, Qt::ControlModifier);
        if (from != to) {
            QCOMPARE(QApplication::clipboard()->text(), selected);
            if (cut) {
                model_.remove(from, to - from);
            }
        }
    }
    void programOutput() {
        model_ += QString::fromStdString(std::string(kReportFor44)).remove(u'\r');
        QTest::mouseClick(ui().Command1, Qt::LeftButton);
        // Shown before the next step, which may move the cursor with it.
        QVERIFY(outputShown());
        area()->setFocus();
    }
    // Text dropped from another program at a point of the view.
    void drop(const QString& text, QPoint at) {
        QMimeData data;
        data.setText(text);
        QWidget* viewport = area()->viewport();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &dropped);
        // The dropped text ends where the cursor stands after the drop.
        if (dropped.isAccepted()) {
            const QString added = withLineFeeds(text);
            model_.insert(modelPosition(area()->textCursor().position()) - added.size(), added);
        }
    }
    void placeCursor(int position, int anchor) {
        // Between the halves of a surrogate pair no cursor of Qt's stops.
        const QTextDocument* document = area()->document();
        for (int* at : {&position, &anchor}) {
            if (*at > 0 && document->characterAt(*at).isLowSurrogate() &&
                document->characterAt(*at - 1).isHighSurrogate()) {
                --*at;
            }
        }
        QTextCursor cursor(area()->document());
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        area()->setTextCursor(cursor);
    }

    // What must hold after every step.
    void check(const QString& step) {
        const QString read = withLineFeeds(QString::fromStdString(output()));
        if (read != model_) {
            const auto codes = [](QStringView text) {
                QString hex;
                for (const QChar c : text) {
                    hex += QString::number(c.unicode(), 16) + u' ';
                }
                return hex;
            };
            qsizetype at = 0;
            while (at < read.size() && at < model_.size() && read[at] == model_[at]) {
                ++at;
            }
            QFAIL(qPrintable(QStringLiteral("after %1: reads %2 characters, the model %3; "
                                            "first difference at %4: %5 / %6")
                                 .arg(step)
                                 .arg(read.size())
                                 .arg(model_.size())
                                 .arg(at)
                                 .arg(codes(QStringView(read).mid(at, 6)),
                                      codes(QStringView(model_).mid(at, 6)))));
        }
        for (QTextBlock block = area()->document()->firstBlock(); block.isValid();
             block = block.next()) {
            QVERIFY2(block.length() - 1 <= kLongestParagraph,
                     qPrintable(step + ": a paragraph of " + QString::number(block.length())));
            // An empty paragraph on the screen is an empty line of the text:
            // the paragraph breaks on both of its sides read back as line
            // breaks. Read there alone, so that a check costs one pass over
            // the text however many empty lines it holds.
            if (block.length() == 1 && block.next().isValid()) {
                const int at = block.position();
                QVERIFY2(copied(std::max(at - 1, 0), at + 1) == (at == 0 ? u"\n" : u"\n\n"),
                         qPrintable(step +
                                    ": an empty line on the screen that is not in the "
                                    "text, at document position " +
                                    QString::number(at)));
            }
        }
    }

    void start() {
        model_.clear();
        area()->setFocus();
        check(QStringLiteral("start"));
    }

private Q_SLOTS:
    void randomEditsKeepTheText_data() {
        QTest::addColumn<unsigned>("seed");
        std::vector<unsigned> seeds(std::begin(kSeeds), std::end(kSeeds));
        const QByteArray asked = qgetenv("QUANDRELLE_MODEL_SEEDS");
        if (!asked.isEmpty()) {
            const QList<QByteArray> range = asked.split('-');
            seeds.clear();
            for (unsigned seed = range.front().toUInt(); seed <= range.back().toUInt(); ++seed) {
                seeds.push_back(seed);
            }
        }
        for (const unsigned seed : seeds) {
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
        }
    }
    void randomEditsKeepTheText() {
        QFETCH(unsigned, seed);
        std::mt19937 random(seed);
        const auto below = [&](auto bound) {
            return std::uniform_int_distribution<decltype(bound)>(0, bound - 1)(random);
        };
        std::vector<QString> hostile;
        for (const PastedText& text : pastedTexts()) {
            if (text.pasted.size() < 100'000) {
                hostile.push_back(text.pasted);
            }
        }
        hostile.push_back(QStringLiteral("a\r\n\rb\n\r\nc\r"));
        hostile.push_back(QString(QChar(0x2063)).repeated(4100));
        hostile.push_back(QString(2000, u'w') + QChar(0x2028) + QString(6000, u'v'));
        const QString megabyte = QStringLiteral("1 2\u2028").repeated(1 << 18);
        start();
        for (int step = 0; step < 120; ++step) {
            const int document = area()->document()->characterCount() - 1;
            QString name;
            switch (below(14)) {
            case 0:
            case 1: {
                const QString& text = below(40) == 0 ? megabyte : hostile[below(hostile.size())];
                name = QStringLiteral("paste of %1 characters").arg(text.size());
                paste(text);
                break;
            }
            case 2: {
                // Key by key, in one key press or from an input method,
                // which alone send a frame marker that Qt takes in.
                const QString texts[] = {QStringLiteral("ab c"), QStringLiteral("σ😀"),
                                         QString(QChar::ReplacementCharacter),
                                         QStringLiteral("x\uFDD0y\uFDD1")};
                const int way = below(3);
                const QString& text = texts[below(way == 0 ? 3 : 4)];
                if (way == 0) {
                    name = QStringLiteral("typing");
                    type(text);
                } else if (way == 1) {
                    name = QStringLiteral("one key's text");
                    typeAtOnce(text);
                } else {
                    name = QStringLiteral("an input method's text");
                    commit(text);
                }
                break;
            }
            case 3:
                name = QStringLiteral("Enter");
                enter();
                break;
            case 4:
            case 5: {
                name = QStringLiteral("Backspace");
                backspace();
                break;
            }
            case 6:
                name = QStringLiteral("Delete");
                deleteForward();
                break;
            case 7: {
                // Anywhere, or beside a paragraph break (mostly cuts).
                int at = below(document + 1);
                if (below(2) == 0) {
                    const QTextBlock block = area()->document()->findBlock(at);
                    at = below(2) == 0 ? block.position() : std::max(block.position() - 1, 0);
                }
                const int anchor = below(3) == 0 ? below(document + 1) : at;
                name = QStringLiteral("cursor to %1, anchor %2").arg(at).arg(anchor);
                placeCursor(at, anchor);
                break;
            }
            case 8: {
                const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,
                                        Qt::Key_Down, Qt::Key_Home,  Qt::Key_End};
                const Qt::Key key = keys[below(6)];
                name = QStringLiteral("Shift with key %1").arg(key);
                QTest::keyClick(area(), key, Qt::ShiftModifier);
                break;
            }
            case 9: {
                const Qt::Key alone[] = {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt};
                name = QStringLiteral("a modifier alone");
                QTest::keyClick(area(), alone[below(3)]);
                break;
            }
            case 10:
                name = below(2) == 0 ? QStringLiteral("Ctrl+C") : QStringLiteral("Ctrl+X");
                copyOrCut(name == QStringLiteral("Ctrl+X"));
                break;
            case 11:
                name = QStringLiteral("undo or redo");
                QTest::keyClick(area(), below(2) == 0 ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
                break;
            case 12:
                name = QStringLiteral("the program's report");
                programOutput();
                break;
            default: {
                // Away from the edges, where a drag scrolls the view.
                const QRect view = area()->viewport()->rect();
                const QPoint at(view.width() / 4 + below(view.width() / 2),
                                view.height() / 4 + below(view.height() / 2));
                name = QStringLiteral("a drop");
                drop(hostile[below(hostile.size())], at);
                break;
            }
            }
            check(QStringLiteral("step %1, %2").arg(step).arg(name));
            if (QTest::currentTestFailed()) {
                return;
            }
        }
    }

    // Lines joined by U+2028, a megabyte of them: each ends a paragraph.
    void lineSeparatorsEndParagraphs() {
        start();
        paste(QString(100, u's').append(QChar::LineSeparator).repeated(10'000));
        check(QStringLiteral("the paste"));
        type(QStringLiteral("x"));
        check(QStringLiteral("a key after it"));
    }

    // A held Ctrl+V: 64 pastes of 4,000 characters onto one line.
    void pastesOntoOneLineStayCut() {
        start();
        for (int i = 0; i < 64; ++i) {
            paste(QString(4000, QChar(u'a' + i % 26)));
        }
        check(QStringLiteral("64 pastes"));
        QCOMPARE(model_.size(), 256'000);
        type(QStringLiteral("z"));
        check(QStringLiteral("a key after them"));
    }

    // Triple click on a piece of a long line, Delete, Shift+Up onto the
    // emptied line, Ctrl+C: no line break the user never typed.
    void keysOverASelectionKeepTheCuts() {
        start();
        paste(QStringLiteral("first\n") + QStringLiteral("Teiler ").repeated(2000));
        const QTextBlock piece = area()->document()->lastBlock();
        placeCursor(piece.position() + piece.length() - 1, piece.position());
        deleteForward();
        check(QStringLiteral("the piece deleted"));
        QTest::keyClick(area(), Qt::Key_Up, Qt::ShiftModifier);
        copyOrCut(false);
        check(QStringLiteral("Shift+Up and Ctrl+C"));
        QTest::keyClick(area(), Qt::Key_End);
        type(QStringLiteral("!"));
        check(QStringLiteral("typing after it"));
    }

    // A selection from one piece of a long line to the start of a later
    // one, and a key pressed over it: the cuts inside stay cuts.
    void keyOverASelectionAcrossCuts() {
        start();
        paste(QString(20'000, u'k'));
        const QTextBlock last = area()->document()->lastBlock();
        QVERIFY(last.position() > 3 * kLongestParagraph);
        placeCursor(last.position(), 10);
        copyOrCut(false);
        check(QStringLiteral("Ctrl+C"));
        QTest::keyClick(area(), Qt::Key_Shift);
        check(QStringLiteral("Shift alone"));
    }

    // Enter at the start of a piece, once and twice: line breaks of the
    // user's, which read back.
    void enterAtACut() {
        start();
        paste(QString(9'000, u'e'));
        const QTextBlock second = area()->document()->firstBlock().next();
        placeCursor(second.position(), second.position());
        enter();
        check(QStringLiteral("Enter at the cut"));
        enter();
        check(QStringLiteral("Enter again"));
        placeCursor(second.position() - 1, second.position() - 1);
        enter();
        check(QStringLiteral("Enter before the cut"));
    }

    void frameMarkersCopyBack() {
        start();
        paste(QStringLiteral("a\uFDD0b\uFDD1c"));
        type(QStringLiteral("d"));
        placeCursor(0, area()->document()->characterCount() - 1);
        copyOrCut(false);
        check(QStringLiteral("the copy"));
    }

    // Whichever way it comes in, text reads back as it came: U+FDD0 and
    // U+FDD1, which Qt's document takes for paragraph breaks, and U+FFFD,
    // which stands in for them in the document, also beside a pasted
    // stand-in whose format the new text would take.
    void frameMarkersComeBackFromEveryWayIn_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<bool>("selectAll"); // or the cursor stays after the paste
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("text");
        const QString standIn(QChar::ReplacementCharacter);
        QTest::newRow("U+FFFD typed after a stand-in")
            << QStringLiteral("a\uFDD0") << false << "keys" << standIn;
        QTest::newRow("U+FFFD typed over a stand-in")
            << QStringLiteral("\uFDD0") << true << "keys" << standIn;
        QTest::newRow("U+FFFD committed after a stand-in")
            << QStringLiteral("a\uFDD1") << false << "input method" << standIn;
        QTest::newRow("frame markers committed")
            << QString() << false << "input method" << QStringLiteral("x\uFDD0y");
        QTest::newRow("frame markers committed over a stand-in")
            << QStringLiteral("\uFDD1") << true << "input method"
            << QStringLiteral("\uFDD0\uFFFD\uFDD1");
        QTest::newRow("frame markers in one key press")
            << QString() << false << "one key" << QStringLiteral("x\uFDD1y");
        QTest::newRow("frame markers written by the program")
            << QStringLiteral("a\uFDD0") << false << "append" << QStringLiteral("\uFFFDx\uFDD0y");
        QTest::newRow("frame markers set as the text")
            << QString() << false << "setText" << QStringLiteral("x\uFDD1y\uFDD0");
    }
    void frameMarkersComeBackFromEveryWayIn() {
        QFETCH(QString, pasted);
        QFETCH(bool, selectAll);
        QFETCH(QString, way);
        QFETCH(QString, text);
        start();
        if (!pasted.isEmpty()) {
            paste(pasted);
            check(QStringLiteral("the paste"));
        }
        if (selectAll) {
            placeCursor(area()->document()->characterCount() - 1, 0);
        }
        OutputArea& output = *ui().txtAusgabe;
        if (way == u"keys") {
            type(text);
        } else if (way == u"one key") {
            typeAtOnce(text);
        } else if (way == u"input method") {
            commit(text);
        } else if (way == u"append") {
            model_ += text;
            output.append(text.toStdString());
            QVERIFY(outputShown());
        } else {
            model_ = text;
            output.setText(text.toStdString());
        }
        check(way);
    }

    // A selection of nothing but a cut, as Shift+Left at the start of a
    // piece or Shift+Right at the end of one makes it, shows no character:
    // Backspace and Delete remove one, as if nothing were selected.
    void deletingWhereOnlyACutIsSelected_data() {
        QTest::addColumn<bool>("atPieceStart"); // or at the end of the piece before
        QTest::addColumn<bool>("backspace");    // or Delete
        QTest::newRow("Shift+Left, Backspace") << true << true;
        QTest::newRow("Shift+Left, Delete") << true << false;
        QTest::newRow("Shift+Right, Backspace") << false << true;
        QTest::newRow("Shift+Right, Delete") << false << false;
    }
    void deletingWhereOnlyACutIsSelected() {
        QFETCH(bool, atPieceStart);
        QFETCH(bool, backspace);
        start();
        paste(QStringLiteral("abcdefghijklmnopqrstuvwxyz").repeated(400).left(10'001));
        const QTextBlock second = area()->document()->firstBlock().next();
        QVERIFY(second.isValid());
        const int at = atPieceStart ? second.position() : second.position() - 1;
        placeCursor(at, at);
        QTest::keyClick(area(), atPieceStart ? Qt::Key_Left : Qt::Key_Right, Qt::ShiftModifier);
        if (backspace) {
            this->backspace();
        } else {
            deleteForward();
        }
        check(QStringLiteral("the key"));
    }
};

QUANDRELLE_WINDOW_TEST_MAIN(OutputModelTest)

#include "output_model_test.moc"
