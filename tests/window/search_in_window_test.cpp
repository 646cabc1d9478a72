// SPDX-License-Identifier: GPL-3.0-or-later
// Searches in the real window, with input arriving through the event queue
// while they run: STOP, a second search, the exit button and the close box.

#include "window/form1.hpp"

#include "commands/commands.hpp"
#include "commands/controls.hpp"
#include "tests/support/brute_force.hpp"
#include "tests/support/known_output.hpp"
#include "tests/support/output_lines.hpp"
#include "tests/support/window_input.hpp"
#include "tests/support/window_test_case.hpp"
#include "window/application.hpp"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

using quandrelle::Control;
using namespace quandrelle::testing;

class SearchInWindowTest : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    // STOP is clicked when the first hit line appears; the search stops at
    // its next look for events and names the number it was about to test.
    void stopClickFromTheEventQueueAbortsASearch() {
        raiseLimitToTheTop(ui().VScroll1);
        window().onAppend = [this, clicked = false](std::string_view text) mutable {
            if (!clicked && text.find("Primfaktoren:") != std::string_view::npos) {
                clicked = true;
                queueUserAction([this] { QTest::mouseClick(ui().Command6, Qt::LeftButton); });
            }
        };
        QTest::mouseClick(ui().Command3, Qt::LeftButton);
        const std::string text = output();
        const std::string aborted = abortedLine(0).substr(0, abortedLine(0).size() - 3);
        const auto abortAt = text.rfind(aborted);
        QVERIFY(abortAt != std::string::npos);
        QVERIFY(text.ends_with("\r\n"));
        QCOMPARE(countOf(text, finishedLine()), 0U);
        QCOMPARE(window().Tag(Control::Command6), std::string("1"));
        // The line names the first number not yet tested: the hits before it
        // are exactly the powers of two below it.
        const long next = std::stol(text.substr(abortAt + aborted.size()));
        QVERIFY(next > 2 && next <= 10'000'000);
        std::string hits;
        for (long power = 2; power < next; power *= 2) {
            hits += hitLine(power);
        }
        QCOMPARE(text, startedLine() + hits + abortedLine(next));
    }

    // A second search is started when the first shows its first hit, and
    // stopped when it shows its own; the first then finishes.
    void nestedSearchAbortedLetsTheOuterOneFinish() {
        raiseLimitToTheTop(ui().VScroll1);
        bool nested = false;
        bool stopped = false;
        window().onAppend = [&](std::string_view text) {
            if (text.find("Primfaktoren:") == std::string_view::npos) {
                return;
            }
            if (!nested) {
                nested = true;
                queueUserAction([this] { QTest::mouseClick(ui().Command3, Qt::LeftButton); });
            } else if (!stopped && window().searchDepth() == 2) {
                stopped = true;
                queueUserAction([this] { QTest::mouseClick(ui().Command6, Qt::LeftButton); });
            }
        };
        QTest::mouseClick(ui().Command3, Qt::LeftButton);
        const std::string text = output();
        QCOMPARE(countOf(text, startedLine()), 2U);
        QCOMPARE(countOf(text, "\r\n" + std::string(quandrelle::kSearchAborted)), 1U);
        QCOMPARE(countOf(text, finishedLine()), 1U);
        QVERIFY(text.ends_with(" 8388608  Primfaktoren: 2 ' 23 , \r\n" + finishedLine()));
    }

    void exitAndCloseEndASearchAtOnce_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("exit button") << "exit";
        QTest::newRow("close box") << "close";
        QTest::newRow("Ctrl+Q") << "ctrl+q";
    }

    // The program, as main() runs it, ends with status 0 in the middle of a
    // search for the primes to 10^7 when the exit button is clicked, Ctrl+Q
    // pressed or the window closed as the first hit line appears.
    void exitAndCloseEndASearchAtOnce() {
        QFETCH(QString, how);
        QProcess child;
        child.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        child.start(QCoreApplication::applicationFilePath(), {"--end-during-search", how});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        // The child prints the last state of the output it saw.
        const QString report = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        QCOMPARE(report, QString("searching"));
    }
};

// The child of exitAndCloseEndASearchAtOnce.
static int endDuringSearch(int argc, char* argv[], const QString& how) {
    QApplication application(argc, argv);
    quandrelle::prepareApplication();
    ObservedForm window;
    window.show();
    const auto& ui = window.controls();
    window.onAppend = [&, requested = false](std::string_view text) mutable {
        if (requested || text.find("Primfaktoren:") == std::string_view::npos) {
            return;
        }
        requested = true;
        QMetaObject::invokeMethod(
            &window,
            [&] {
                if (how == "exit") {
                    QTest::mouseClick(ui.Command7, Qt::LeftButton);
                } else if (how == "ctrl+q") {
                    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
                } else {
                    window.close();
                }
            },
            Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(
        &window,
        [&] {
            setUpPrimeListing(ui, quandrelle::kLargestLimitExponent);
            QTest::mouseClick(ui.Command3, Qt::LeftButton);
        },
        Qt::QueuedConnection);
    const int status = QApplication::exec();
    const std::string text = window.Text(Control::txtAusgabe);
    std::printf("%s\n", text.find(finishedLine()) == std::string::npos ? "searching" : "finished");
    return status;
}

int main(int argc, char* argv[]) {
    if (argc == 3 && QString(argv[1]) == "--end-during-search") {
        return endDuringSearch(1, argv, QString(argv[2]));
    }
    return runWindowTest(argc, argv, [] { return new SearchInWindowTest; });
}

#include "search_in_window_test.moc"
