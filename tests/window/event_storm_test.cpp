// SPDX-License-Identifier: GPL-3.0-or-later
// A long seeded storm of random real input on the real window: clicks on
// every button (searches nested up to and past their bound, STOP clicks),
// typed and pasted text of every kind, scroll-bar arrows, wheel and keys,
// mouse moves. Throughout, the program must live, keep its boxes well formed,
// and write only its own line forms with every number right.
//
// The test runs a few fixed seeds; QUANDRELLE_STORM_SEED=<n> adds a storm
// with that seed, QUANDRELLE_STORM_SEED=random one with a random seed. Each
// storm prints its seed first.

#include "arithmetic/number_text.hpp"
#include "window/form1.hpp"
#include "window/output_area.hpp"

#include "commands/commands.hpp"
#include "commands/controls.hpp"
#include "tests/support/known_output.hpp"
#include "tests/support/output_lines.hpp"
#include "tests/support/primes.hpp"
#include "tests/support/window_input.hpp"
#include "tests/support/window_test_case.hpp"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using quandrelle::Control;
using quandrelle::Form1;
using quandrelle::ParseLeadingNumber;
using namespace quandrelle::testing;

namespace {

constexpr unsigned kSeeds[] = {1, 2, 3, 4, 5, 6, 7, 8};
constexpr int kActionsPerStorm = 1250; // 10,000 actions for the fixed seeds

// The window with a record of every piece the program appends, and the
// coefficients that applied when it did. Its clock steps, so that a seed's
// storm replays exactly.
class RecordingForm : public quandrelle::testing::ObservedForm {
public:
    struct Piece {
        std::string text;
        double k1;
        double k2;
    };
    std::vector<Piece> appended;

    RecordingForm() : ObservedForm(steppingClock()) {
        const auto readCoefficients = [this] {
            k1_ = ParseLeadingNumber(controls().txtK1->text().toStdString());
            k2_ = ParseLeadingNumber(controls().txtK2->text().toStdString());
        };
        connect(controls().txtK1, &QLineEdit::textChanged, this, readCoefficients);
        connect(controls().txtK2, &QLineEdit::textChanged, this, readCoefficients);
        readCoefficients();
        onAppend = [this](std::string_view text) {
            appended.push_back({std::string(text), k1_, k2_});
        };
    }

private:
    double k1_ = 0;
    double k2_ = 0;
};

// Checks every appended piece; returns what is wrong, or nothing.
QString checkOutput(const std::vector<RecordingForm::Piece>& pieces, const PrimeTable& isPrime) {
    const auto wrong = [](std::size_t i, const std::string& text) {
        return QStringLiteral("piece %1 is not a line of the program: \"%2\"")
            .arg(i)
            .arg(QString::fromStdString(text.substr(0, 200)));
    };
    const std::string aborted = "\r\n" + std::string(quandrelle::kSearchAborted);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string& t = pieces[i].text;
        if (t == startedLine() || t == finishedLine()) {
            continue;
        }
        if (const auto next = between(t, aborted, "\r\n")) {
            const auto n = readSigned(*next);
            if (!n || *n < 2 || *n > 10'000'000) {
                return wrong(i, t);
            }
            continue;
        }
        if (t.starts_with("\r\n n =")) { // a report
            const std::string& report = t;
            const auto r = readReport(report, isPrime);
            if (!r || r->n < 1 || r->n > 1'000'000'000 || r->factored.product != r->n ||
                r->properSum != r->factored.sigma - r->n ||
                r->difference != r->factored.sigma - 2 * r->n) {
                return wrong(i, report);
            }
            continue;
        }
        const auto hit = readHitLine(t, isPrime);
        if (!hit || hit->n < 2 || hit->n > 10'000'000 || hit->factored.product != hit->n) {
            return wrong(i, t);
        }
        const auto n = static_cast<double>(hit->n);
        if (static_cast<double>(hit->factored.sigma - hit->n) != pieces[i].k1 * n + pieces[i].k2) {
            return wrong(i, t) + QStringLiteral(" (not a hit for k1 = %1, k2 = %2)")
                                     .arg(pieces[i].k1)
                                     .arg(pieces[i].k2);
        }
    }
    return {};
}

// Types text key by key, any character (QTest's own typing knows only ASCII):
// a key event per character, a surrogate pair in one event.
void typeText(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        i += length - 1;
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, character);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, character);
        QApplication::sendEvent(widget, &release);
    }
}

const std::vector<QString>& typedTexts() {
    static const std::vector<QString> texts = {
        "",
        "0",
        "44",
        "28",
        "-5",
        "1e308",
        "-1e308",
        "1e309",
        "nan",
        "inf",
        "&H10",
        "12,5",
        "100.000.000",
        "1 000",
        "0.5",
        "-1,5",
        ".",
        "-",
        "+",
        "9e9",
        "-3e9",
        "1D3",
        "ÄÖÜß",
        "€",
        "😀",
        "१२३",
        QString(400, '7'),
        "0x1F",
        "  \t  ",
        "1e-400",
        "999999937",
        "735134400",
        " 1000000000",
        "2147483648",
        "-2147483649",
    };
    return texts;
}

} // namespace

class EventStormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fixed seeds, so that every run of the tests storms alike; one more
    // storm when asked, with a random seed or a given one.
    void randomInputNeverBreaksTheWindow_data() {
        QTest::addColumn<unsigned>("seed");
        for (const unsigned seed : kSeeds) {
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
        }
        const QByteArray asked = qgetenv("QUANDRELLE_STORM_SEED");
        if (!asked.isEmpty()) {
            const unsigned seed = asked == "random" ? std::random_device{}() : asked.toUInt();
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
        }
    }

    void randomInputNeverBreaksTheWindow() {
        QFETCH(unsigned, seed);
        qInfo("storm seed: %u (replay with QUANDRELLE_STORM_SEED=%u)", seed, seed);
        std::mt19937 random(seed);
        const auto chance = [&](int percent) {
            return std::uniform_int_distribution<int>(0, 99)(random) < percent;
        };
        const auto pick = [&](std::size_t count) {
            return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
        };

        const PrimeTable primes(10'000'000);
        RecordingForm window;
        window.show();
        const auto& ui = window.controls();
        const std::vector<QPushButton*> buttons = {
            ui.Command1,    ui.Command2,    ui.Command3,    ui.Command3, ui.Command4[0],
            ui.Command4[1], ui.Command5[0], ui.Command5[1], ui.Command6, ui.Command6,
        };
        const std::vector<QWidget*> hoverable = {
            static_cast<QWidget*>(ui.Command1),
            ui.Command2,
            ui.Command3,
            ui.Command4[0],
            ui.Command4[1],
            ui.Command5[0],
            ui.Command5[1],
            ui.Command6,
            ui.Command7,
            ui.Label2,
            ui.Label3,
            ui.Label4,
            ui.Text1,
            ui.txtAusgabe->viewport(),
            ui.txtGrenze,
            ui.txtK1,
            ui.txtK2,
            ui.txtHilfe,
            ui.VScroll1,
        };
        const std::vector<QWidget*> typable = {ui.Text1, ui.txtK2, ui.txtAusgabe, ui.txtHilfe};
        const std::set<QString> limits = {"10",     "100",     "1000",    "10000",
                                          "100000", "1000000", "10000000"};

        constexpr int kActions = kActionsPerStorm;
        int actions = 0;
        bool stopWhileIdle = false; // a STOP click that no search has seen yet
        int deepest = 0;
        int burst = 0; // search clicks still to come in a row
        QString failure;
        const auto fail = [&](const QString& what) {
            if (failure.isEmpty()) {
                failure = QStringLiteral("seed %1, action %2: %3").arg(seed).arg(actions).arg(what);
            }
        };

        const auto checkBoxes = [&] {
            const double k1 = ParseLeadingNumber(ui.txtK1->text().toStdString());
            if (k1 < 0 || std::floor(k1) != k1) {
                fail("txtK1 is " + ui.txtK1->text());
            }
            if (!limits.contains(ui.txtGrenze->text())) {
                fail("txtGrenze is " + ui.txtGrenze->text());
            }
            if (window.searchDepth() == 0) {
                const std::string expected = stopWhileIdle ? "0" : "1";
                if (window.Tag(Control::Command6) != expected) {
                    fail(QStringLiteral("abort flag %1 while idle")
                             .arg(QString::fromStdString(window.Tag(Control::Command6))));
                }
            }
        };

        // A click, and what it means for the abort flag: a STOP click while
        // idle waits for the next search, which is the one started from idle.
        const auto click = [&](QPushButton* button) {
            const bool idle = window.searchDepth() == 0;
            if (button == ui.Command6 && idle) {
                stopWhileIdle = true;
            }
            QTest::mouseClick(button, Qt::LeftButton);
            if (button == ui.Command3 && idle) {
                stopWhileIdle = false;
            }
        };
        // Searches up to 10^6 keep a storm within a minute; the window tests
        // and the benchmark cover 10^7.
        const auto keepLimitModest = [&] {
            while (window.Value() > 6) {
                clickDownArrow(ui.VScroll1);
            }
        };

        const auto act = [&] {
            const int kind = std::uniform_int_distribution<int>(0, 99)(random);
            if (kind < 35) {
                click(buttons[pick(buttons.size())]);
            } else if (kind < 55) {
                QWidget* target = hoverable[pick(hoverable.size())];
                const auto at = [&](int extent) {
                    return static_cast<int>(pick(static_cast<std::size_t>(std::max(1, extent))));
                };
                QTest::mouseMove(target, QPoint(at(target->width()), at(target->height())));
            } else if (kind < 68) {
                QWidget* box = typable[pick(typable.size())];
                if (chance(50)) {
                    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClick(box, Qt::Key_Backspace);
                }
                typeText(box, typedTexts()[pick(typedTexts().size())]);
            } else if (kind < 76) {
                QWidget* box = typable[pick(typable.size())];
                QString text = typedTexts()[pick(typedTexts().size())];
                if (chance(3)) {
                    // A megabyte into the output area, 64 KiB into a line:
                    // Qt lays a line box out anew at every key, which for a
                    // megabyte takes long enough to dwarf the rest of a storm.
                    const int length = box == ui.txtAusgabe ? 1 << 20 : 1 << 16;
                    text = QString(length, QLatin1Char(chance(50) ? '9' : 'x'));
                }
                QApplication::clipboard()->setText(text);
                box->setFocus();
                if (chance(50)) {
                    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                }
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            } else if (kind < 90) {
                if (chance(55)) {
                    clickUpArrow(ui.VScroll1);
                } else {
                    clickDownArrow(ui.VScroll1);
                }
            } else if (kind < 95) {
                const QPoint at(ui.VScroll1->width() / 2, ui.VScroll1->height() / 2);
                QWheelEvent wheel(at, ui.VScroll1->mapToGlobal(at), QPoint(),
                                  QPoint(0, chance(50) ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
                QApplication::sendEvent(ui.VScroll1, &wheel);
            } else {
                const Qt::Key keys[] = {Qt::Key_Up,       Qt::Key_Down, Qt::Key_PageUp,
                                        Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
                ui.VScroll1->setFocus();
                QTest::keyClick(ui.VScroll1, keys[pick(std::size(keys))]);
            }
        };

        // Each tick of the driver posts one step. A timer does not fire again
        // while its own handler runs, so the steps go through the event queue:
        // a step that starts a search returns only when the search ends, and
        // the steps posted meanwhile run inside that search's event pump.
        QTimer driver;
        driver.setInterval(0);
        const auto step = [&] {
            if (window.ending()) {
                fail("the program ended");
                return;
            }
            deepest = std::max(deepest, window.searchDepth());
            if (actions < kActions) {
                ++actions;
                if (burst > 0) {
                    --burst; // each click lands in the pump of the search before it
                    click(ui.Command3);
                } else if (chance(1)) {
                    burst = quandrelle::Commands::kMaxSearchDepth + 4;
                } else {
                    act();
                    keepLimitModest();
                }
            } else if (window.searchDepth() > 0) {
                click(ui.Command6); // wind down
            }
            checkBoxes();
        };
        // The steps are posted to an object of this run: a step still queued
        // when the run ends goes with it, rather than reaching the run's
        // variables once they are gone.
        QObject run;
        connect(&driver, &QTimer::timeout, &run,
                [&] { QMetaObject::invokeMethod(&run, step, Qt::QueuedConnection); });
        driver.start();
        QVERIFY(QTest::qWaitFor([&] { return actions >= kActions && window.searchDepth() == 0; },
                                300000));
        driver.stop();
        checkBoxes();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QString wrongLine = checkOutput(window.appended, primes);
        QVERIFY2(wrongLine.isEmpty(),
                 qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(wrongLine)));
        qInfo("%zu pieces of output checked, searches nested %d deep", window.appended.size(),
              deepest);
    }
};

QUANDRELLE_WINDOW_TEST_MAIN(EventStormTest)

#include "event_storm_test.moc"
