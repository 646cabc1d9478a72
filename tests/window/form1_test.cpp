// SPDX-License-Identifier: GPL-3.0-or-later
// The controls of the real window and what input does to them, through real
// input events on the offscreen platform.

#include "commands/commands.hpp"
#include "window/form1.hpp"
#include "window/output_area.hpp"

#include "commands/controls.hpp"
#include "tests/support/known_output.hpp"
#include "tests/support/output_lines.hpp"
#include "tests/support/window_input.hpp"
#include "tests/support/window_test_case.hpp"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

using quandrelle::Control;
using namespace quandrelle::testing;

namespace {

// Counts the mouse moves that reach a widget.
class MoveCounter : public QObject {
public:
    explicit MoveCounter(QWidget* widget) { widget->installEventFilter(this); }
    int moves = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        moves += event->type() == QEvent::MouseMove ? 1 : 0;
        return false;
    }
};

} // namespace

class Form1Test : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void startsWithItsInitialValues() {
        QCOMPARE(ui().Text1->text(), QString("44"));
        QCOMPARE(ui().txtGrenze->text(), QString("100"));
        QCOMPARE(ui().txtK1->text(), QString("1"));
        QCOMPARE(ui().txtK2->text(), QString("-1"));
        QCOMPARE(output(), std::string());
        QCOMPARE(ui().txtHilfe->text(), QString());
        QCOMPARE(window().Tag(Control::Command6), std::string("1"));
        QCOMPARE(window().Value(), 1);
        QCOMPARE(window().windowTitle(), QString("Spezielle Quandrelle"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ui().Command1));
        QTest::keyClick(ui().Command1, Qt::Key_Space);
        QCOMPARE(output(), std::string(kReportFor44));
    }

    // Docks find the launcher of a running window by the desktop file name
    // the program announces (the window class is checked on a real X server
    // by the screen-reader test).
    void announcesItsLauncher() {
        QCOMPARE(QGuiApplication::desktopFileName() + QStringLiteral(".desktop"),
                 QFileInfo(QStringLiteral(QUANDRELLE_DESKTOP_ENTRY)).fileName());
    }

    void enterAndEscapeRunNothing() {
        ui().Text1->setFocus();
        QTest::keyClick(ui().Text1, Qt::Key_Return);
        QTest::keyClick(ui().Text1, Qt::Key_Escape);
        ui().txtK2->setFocus();
        QTest::keyClick(ui().txtK2, Qt::Key_Enter);
        QCOMPARE(output(), std::string());
    }

    // Enter on a focused button clicks it, as the space bar does.
    void enterClicksTheFocusedButton() {
        const auto press = [](QPushButton* button, Qt::Key key) {
            button->setFocus();
            QTest::keyClick(button, key,
                            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        };
        press(ui().Command1, Qt::Key_Return);
        QCOMPARE(output(), std::string(kReportFor44));
        press(ui().Command2, Qt::Key_Enter);
        QCOMPARE(output(), std::string());
        press(ui().Command4[0], Qt::Key_Return);
        QCOMPARE(ui().txtK1->text(), QString(" 2"));
        press(ui().Command4[1], Qt::Key_Enter);
        QCOMPARE(ui().txtK1->text(), QString(" 1"));
        press(ui().Command5[0], Qt::Key_Return);
        QCOMPARE(ui().txtK2->text(), QString(" 0"));
        press(ui().Command5[1], Qt::Key_Enter);
        QCOMPARE(ui().txtK2->text(), QString("-1"));
        press(ui().Command6, Qt::Key_Return);
        QCOMPARE(window().Tag(Control::Command6), std::string("0"));
        press(ui().Command3, Qt::Key_Enter);
        QVERIFY(output().ends_with(abortedLine(2)));
        for (QPushButton* button : window().findChildren<QPushButton*>()) {
            QVERIFY2(!button->isDefault() && !button->autoDefault(),
                     qPrintable(button->objectName()));
        }
    }

    // A held key repeats its press; Enter or Space on a focused button
    // clicks once however long it is held: a press marked as repeated, or
    // one with the time stamp of the key's last release (an X server's
    // repetition, which Qt does not always mark), clicks nothing; a press one
    // millisecond later is a new one.
    void heldKeyClicksOnce_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<quint64>("pressedAfterRelease");
        QTest::addColumn<int>("clicks");
        for (const int key : {int{Qt::Key_Return}, int{Qt::Key_Enter}, int{Qt::Key_Space}}) {
            const QByteArray name = QKeySequence(key).toString().toUtf8();
            QTest::newRow(name + ", marked repeats") << key << true << quint64{1} << 1;
            QTest::newRow(name + ", release and press at t") << key << false << quint64{0} << 1;
            QTest::newRow(name + ", press at t + 1") << key << false << quint64{1} << 16;
        }
    }
    void heldKeyClicksOnce() {
        QFETCH(int, key);
        QFETCH(bool, marked);
        QFETCH(quint64, pressedAfterRelease);
        QFETCH(int, clicks);
        QPushButton* button = ui().Command5[0];
        button->setFocus();
        const auto send = [button, key](QEvent::Type type, quint64 at, bool repeated) {
            QKeyEvent event(type, key, Qt::NoModifier, QString(), repeated);
            event.setTimestamp(at);
            QApplication::sendEvent(button, &event);
        };
        quint64 t = 1000;
        send(QEvent::KeyPress, t, false);
        for (int i = 0; i < 15; ++i) {
            t += 30;
            send(QEvent::KeyRelease, t, marked);
            send(QEvent::KeyPress, t + pressedAfterRelease, marked);
        }
        send(QEvent::KeyRelease, t + 50, false);
        QCOMPARE(ui().txtK2->text(), QStringLiteral(" %1").arg(clicks - 1));
    }

    // Space with modifiers, pressed and released as hands do (Shift let go
    // first, say): the button never stays down, and Shift+Space clicks once
    // as Space does; Ctrl+Space is Qt's own, which clicks on the release.
    void spaceWithModifiersLeavesNoButtonDown_data() {
        QTest::addColumn<int>("pressedWith");
        QTest::addColumn<int>("releasedWith");
        QTest::newRow("Shift+Space") << int{Qt::ShiftModifier} << int{Qt::ShiftModifier};
        QTest::newRow("Shift+Space, Shift let go first")
            << int{Qt::ShiftModifier} << int{Qt::NoModifier};
        QTest::newRow("Ctrl+Space, Ctrl let go first")
            << int{Qt::ControlModifier} << int{Qt::NoModifier};
        QTest::newRow("Ctrl+Shift+Space")
            << int{Qt::ControlModifier | Qt::ShiftModifier} << int{Qt::ShiftModifier};
    }
    void spaceWithModifiersLeavesNoButtonDown() {
        QFETCH(int, pressedWith);
        QFETCH(int, releasedWith);
        QPushButton* button = ui().Command5[0];
        button->setFocus();
        QTest::keyPress(button, Qt::Key_Space, Qt::KeyboardModifiers(pressedWith));
        QTest::keyRelease(button, Qt::Key_Space, Qt::KeyboardModifiers(releasedWith));
        QVERIFY(!button->isDown());
        QCOMPARE(ui().txtK2->text(), QStringLiteral(" 0"));
    }

    // Ctrl+Q ends the program as the exit button does, wherever the focus is.
    void controlQEndsTheProgram() {
        ui().txtK2->setFocus();
        QTest::keyClick(ui().txtK2, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(window().ending());
    }

    void buttonsRunTheirCommands() {
        QTest::mouseClick(ui().Command1, Qt::LeftButton);
        QCOMPARE(output(), std::string(kReportFor44));
        QTest::mouseClick(ui().Command2, Qt::LeftButton);
        QCOMPARE(output(), std::string());
        QTest::mouseClick(ui().Command3, Qt::LeftButton);
        QCOMPARE(countOf(output(), "Primfaktoren:"), 6U);
        QVERIFY(output().ends_with(finishedLine()));
        QTest::mouseClick(ui().Command6, Qt::LeftButton);
        QCOMPARE(window().Tag(Control::Command6), std::string("0"));
        QTest::mouseClick(ui().Command3, Qt::LeftButton);
        QVERIFY(output().ends_with(startedLine() + abortedLine(2)));
        QCOMPARE(window().Tag(Control::Command6), std::string("1"));
    }

    void bothMembersOfAPairDeliverTheirIndex() {
        QTest::mouseClick(ui().Command4[0], Qt::LeftButton);
        QCOMPARE(ui().txtK1->text(), QString(" 2"));
        QTest::mouseClick(ui().Command4[1], Qt::LeftButton);
        QTest::mouseClick(ui().Command4[1], Qt::LeftButton);
        QTest::mouseClick(ui().Command4[1], Qt::LeftButton);
        QCOMPARE(ui().txtK1->text(), QString(" 0"));
        QTest::mouseClick(ui().Command5[0], Qt::LeftButton);
        QCOMPARE(ui().txtK2->text(), QString(" 0"));
        QTest::mouseClick(ui().Command5[1], Qt::LeftButton);
        QTest::mouseClick(ui().Command5[1], Qt::LeftButton);
        QCOMPARE(ui().txtK2->text(), QString("-2"));
    }

    // The +/- buttons overlap the label and the boxes beside them by a few
    // pixels; a click on any column of a button, delivered where the window
    // system would deliver it, steps that button's coefficient.
    void everyColumnOfThePlusMinusButtonsSteps() {
        struct Case {
            QPushButton* button;
            QLineEdit* box;
            const char* after; // from " 5"
        };
        const Case cases[] = {
            {ui().Command4[0], ui().txtK1, " 6"},
            {ui().Command4[1], ui().txtK1, " 4"},
            {ui().Command5[0], ui().txtK2, " 6"},
            {ui().Command5[1], ui().txtK2, " 4"},
        };
        for (const Case& c : cases) {
            const QRect area = c.button->geometry();
            for (int x = area.left(); x <= area.right(); ++x) {
                c.box->setText(QStringLiteral(" 5"));
                QTest::mouseClick(window().windowHandle(), Qt::LeftButton, {},
                                  QPoint(x, area.center().y()));
                QVERIFY2(c.box->text() == QLatin1String(c.after),
                         qPrintable(QStringLiteral("%1 at x = %2 gave \"%3\"")
                                        .arg(c.button->objectName())
                                        .arg(x)
                                        .arg(c.box->text())));
            }
        }
    }

    void scrollBarArrowsStepTheLimit() {
        clickDownArrow(ui().VScroll1); // already at the bottom end
        QCOMPARE(ui().txtGrenze->text(), QString("100"));
        clickUpArrow(ui().VScroll1);
        QCOMPARE(ui().txtGrenze->text(), QString("100"));
        clickUpArrow(ui().VScroll1);
        QCOMPARE(ui().txtGrenze->text(), QString("1000"));
        for (int i = 0; i < 8; ++i) {
            clickUpArrow(ui().VScroll1);
        }
        QCOMPARE(ui().txtGrenze->text(), QString("10000000"));
        for (int i = 0; i < 8; ++i) {
            clickDownArrow(ui().VScroll1);
        }
        QCOMPARE(ui().txtGrenze->text(), QString("10"));
        QCOMPARE(window().Value(), 1);
    }

    void lockedBoxesRefuseTyping() {
        QTest::keyClicks(ui().txtK1, "5");
        QTest::keyClicks(ui().txtGrenze, "5");
        QCOMPARE(ui().txtK1->text(), QString("1"));
        QCOMPARE(ui().txtGrenze->text(), QString("100"));
        ui().Text1->clear();
        QTest::keyClicks(ui().Text1, "28");
        QTest::keyClicks(ui().txtK2, "0");
        QTest::keyClicks(ui().txtHilfe, "?");
        QCOMPARE(ui().Text1->text(), QString("28"));
        QCOMPARE(ui().txtK2->text(), QString("-10"));
        QCOMPARE(ui().txtHilfe->text(), QString("?"));
        ui().txtAusgabe->setFocus();
        QTest::keyClicks(ui().txtAusgabe, "Notiz");
        QCOMPARE(output(), std::string("Notiz"));
    }

    // Each widget reports the mouse over it as its own control: the help line
    // shows that control's help text, or stays as it was for a control that
    // has none. (The texts themselves are the commands' to check.)
    void mouseMovesReachTheirControls() {
        const std::pair<QWidget*, Control> targets[] = {
            {ui().Command1, Control::Command1},
            {ui().Command2, Control::Command2},
            {ui().Command3, Control::Command3},
            {ui().Command4[0], Control::Command4},
            {ui().Command4[1], Control::Command4},
            {ui().Command5[0], Control::Command5},
            {ui().Command5[1], Control::Command5},
            {ui().Command6, Control::Command6},
            {ui().Command7, Control::Command7},
            {ui().Label2, Control::Label2},
            {ui().Label3, Control::Label3},
            {ui().Label4, Control::Label4},
            {ui().Text1, Control::Text1},
            {ui().txtGrenze, Control::txtGrenze},
            {ui().txtK1, Control::txtK1},
            {ui().txtK2, Control::txtK2},
            {ui().txtHilfe, Control::txtHilfe},
            {ui().VScroll1, Control::VScroll1},
            {ui().txtAusgabe->viewport(), Control::txtAusgabe},
        };
        for (const auto& [widget, control] : targets) {
            const QString before = QStringLiteral("vorher");
            ui().txtHilfe->setText(before);
            MoveCounter arrived(widget);
            QTest::mouseMove(widget, QPoint(widget->width() / 2, widget->height() / 2));
            QVERIFY(QTest::qWaitFor([&arrived] { return arrived.moves > 0; }));
            const auto help = quandrelle::helpText(control, window().Text(Control::txtGrenze));
            QCOMPARE(ui().txtHilfe->text(), help ? QString::fromStdString(*help) : before);
        }
    }

    // Tab brings each control's help into the help line, as the mouse does;
    // a control without help leaves the line as it was. At start the line is
    // empty although the first button has the focus.
    void tabShowsEachControlsHelp() {
        QCOMPARE(ui().txtHilfe->text(), QString());
        QString shown;
        for (int i = 0; i < 16; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            const Control* control = window().controlOf(focused);
            QVERIFY2(control != nullptr, qPrintable(focused->objectName()));
            if (const auto help =
                    quandrelle::helpText(*control, window().Text(Control::txtGrenze))) {
                shown = QString::fromStdString(*help);
            }
            QCOMPARE(ui().txtHilfe->text(), shown);
        }
        QCOMPARE(shown, QString("Einzelne Zahl untersuchen")); // round to the first button
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(ui().txtHilfe->text(), QString("Programm beenden"));
    }

    void tabOrderFollowsTheDesign() {
        const QStringList expected = {
            "Text1",      "txtAusgabe", "Command2",   "txtHilfe",   "txtGrenze", "Command3",
            "VScroll1",   "txtK1",      "Command4_0", "Command4_1", "txtK2",     "Command5_0",
            "Command5_1", "Command6",   "Command7",   "Command1",
        };
        QStringList visited;
        for (int i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, expected);
    }

    // Qt's own texts, such as the text boxes' context menus, are German
    // whatever the locale; numbers are still read with the full stop.
    void qtTextsAreGermanAndNumbersKeepTheFullStop() {
        for (QWidget* box : std::initializer_list<QWidget*>{ui().Text1, ui().txtAusgabe}) {
            std::unique_ptr<QMenu> menu(box == ui().Text1
                                            ? ui().Text1->createStandardContextMenu()
                                            : ui().txtAusgabe->createStandardContextMenu());
            QStringList texts;
            for (const QAction* action : menu->actions()) {
                texts << action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
            }
            for (const char* german : {"Rückgängig", "Ausschneiden", "Kopieren", "Einfügen",
                                       "Löschen", "Alles auswählen"}) {
                QVERIFY2(texts.contains(QString::fromUtf8(german)), qPrintable(texts.join(", ")));
            }
        }
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        ui().Text1->setText(QStringLiteral("12.5"));
        QTest::mouseClick(ui().Command1, Qt::LeftButton);
        ui().txtK2->setText(QStringLiteral("0.5"));
        QTest::mouseClick(ui().Command5[0], Qt::LeftButton);
        QLocale::setDefault(before);
        QVERIFY(output().starts_with("\r\n n = 12\r\n"));
        QCOMPARE(ui().txtK2->text(), QString(" 1.5"));
    }
};

QUANDRELLE_WINDOW_TEST_MAIN(Form1Test)

#include "form1_test.moc"
