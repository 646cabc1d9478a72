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

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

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

class Form1Test : public QObject {
    Q_OBJECT

    WindowUnderTest w;

private Q_SLOTS:
    void init() { QVERIFY(w.open()); }
    void cleanup() { w.close(); }

    void startsWithItsInitialValues() {
        QCOMPARE(w.ui().Text1->text(), QString("44"));
        QCOMPARE(w.ui().txtGrenze->text(), QString("100"));
        QCOMPARE(w.ui().txtK1->text(), QString("1"));
        QCOMPARE(w.ui().txtK2->text(), QString("-1"));
        QCOMPARE(w.output(), std::string());
        QCOMPARE(w.ui().txtHilfe->text(), QString());
        QCOMPARE(w.window().Tag(Control::Command6), std::string("1"));
        QCOMPARE(w.window().Value(), 1);
        QCOMPARE(w.window().windowTitle(), QString("Spezielle Quandrelle"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.ui().Command1));
        QTest::keyClick(w.ui().Command1, Qt::Key_Space);
        QCOMPARE(w.output(), std::string(kReportFor44));
    }

    // Docks find the launcher of a running window by the desktop file name
    // the program announces (the window class is checked on a real X server
    // by the screen-reader test).
    void announcesItsLauncher() {
        QCOMPARE(QGuiApplication::desktopFileName() + QStringLiteral(".desktop"),
                 QFileInfo(QStringLiteral(QUANDRELLE_DESKTOP_ENTRY)).fileName());
    }

    void enterAndEscapeRunNothing() {
        w.ui().Text1->setFocus();
        QTest::keyClick(w.ui().Text1, Qt::Key_Return);
        QTest::keyClick(w.ui().Text1, Qt::Key_Escape);
        w.ui().txtK2->setFocus();
        QTest::keyClick(w.ui().txtK2, Qt::Key_Enter);
        QCOMPARE(w.output(), std::string());
    }

    // Enter on a focused button clicks it, as the space bar does.
    void enterClicksTheFocusedButton() {
        const auto press = [](QPushButton* button, Qt::Key key) {
            button->setFocus();
            QTest::keyClick(button, key,
                            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        };
        press(w.ui().Command1, Qt::Key_Return);
        QCOMPARE(w.output(), std::string(kReportFor44));
        press(w.ui().Command2, Qt::Key_Enter);
        QCOMPARE(w.output(), std::string());
        press(w.ui().Command4[0], Qt::Key_Return);
        QCOMPARE(w.ui().txtK1->text(), QString(" 2"));
        press(w.ui().Command4[1], Qt::Key_Enter);
        QCOMPARE(w.ui().txtK1->text(), QString(" 1"));
        press(w.ui().Command5[0], Qt::Key_Return);
        QCOMPARE(w.ui().txtK2->text(), QString(" 0"));
        press(w.ui().Command5[1], Qt::Key_Enter);
        QCOMPARE(w.ui().txtK2->text(), QString("-1"));
        press(w.ui().Command6, Qt::Key_Return);
        QCOMPARE(w.window().Tag(Control::Command6), std::string("0"));
        press(w.ui().Command3, Qt::Key_Enter);
        QVERIFY(w.output().ends_with(abortedLine(2)));
        for (QPushButton* button : w.window().findChildren<QPushButton*>()) {
            QVERIFY2(!button->isDefault() && !button->autoDefault(),
                     qPrintable(button->objectName()));
        }
    }

    void buttonsRunTheirCommands() {
        QTest::mouseClick(w.ui().Command1, Qt::LeftButton);
        QCOMPARE(w.output(), std::string(kReportFor44));
        QTest::mouseClick(w.ui().Command2, Qt::LeftButton);
        QCOMPARE(w.output(), std::string());
        QTest::mouseClick(w.ui().Command3, Qt::LeftButton);
        QCOMPARE(countOf(w.output(), "Primfaktoren:"), 6U);
        QVERIFY(w.output().ends_with(finishedLine()));
        QTest::mouseClick(w.ui().Command6, Qt::LeftButton);
        QCOMPARE(w.window().Tag(Control::Command6), std::string("0"));
        QTest::mouseClick(w.ui().Command3, Qt::LeftButton);
        QVERIFY(w.output().ends_with(startedLine() + abortedLine(2)));
        QCOMPARE(w.window().Tag(Control::Command6), std::string("1"));
    }

    void bothMembersOfAPairDeliverTheirIndex() {
        QTest::mouseClick(w.ui().Command4[0], Qt::LeftButton);
        QCOMPARE(w.ui().txtK1->text(), QString(" 2"));
        QTest::mouseClick(w.ui().Command4[1], Qt::LeftButton);
        QTest::mouseClick(w.ui().Command4[1], Qt::LeftButton);
        QTest::mouseClick(w.ui().Command4[1], Qt::LeftButton);
        QCOMPARE(w.ui().txtK1->text(), QString(" 0"));
        QTest::mouseClick(w.ui().Command5[0], Qt::LeftButton);
        QCOMPARE(w.ui().txtK2->text(), QString(" 0"));
        QTest::mouseClick(w.ui().Command5[1], Qt::LeftButton);
        QTest::mouseClick(w.ui().Command5[1], Qt::LeftButton);
        QCOMPARE(w.ui().txtK2->text(), QString("-2"));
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
            {w.ui().Command4[0], w.ui().txtK1, " 6"},
            {w.ui().Command4[1], w.ui().txtK1, " 4"},
            {w.ui().Command5[0], w.ui().txtK2, " 6"},
            {w.ui().Command5[1], w.ui().txtK2, " 4"},
        };
        for (const Case& c : cases) {
            const QRect area = c.button->geometry();
            for (int x = area.left(); x <= area.right(); ++x) {
                c.box->setText(QStringLiteral(" 5"));
                QTest::mouseClick(w.window().windowHandle(), Qt::LeftButton, {},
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
        clickDownArrow(w.ui().VScroll1); // already at the bottom end
        QCOMPARE(w.ui().txtGrenze->text(), QString("100"));
        clickUpArrow(w.ui().VScroll1);
        QCOMPARE(w.ui().txtGrenze->text(), QString("100"));
        clickUpArrow(w.ui().VScroll1);
        QCOMPARE(w.ui().txtGrenze->text(), QString("1000"));
        for (int i = 0; i < 8; ++i) {
            clickUpArrow(w.ui().VScroll1);
        }
        QCOMPARE(w.ui().txtGrenze->text(), QString("10000000"));
        for (int i = 0; i < 8; ++i) {
            clickDownArrow(w.ui().VScroll1);
        }
        QCOMPARE(w.ui().txtGrenze->text(), QString("10"));
        QCOMPARE(w.window().Value(), 1);
    }

    void lockedBoxesRefuseTyping() {
        QTest::keyClicks(w.ui().txtK1, "5");
        QTest::keyClicks(w.ui().txtGrenze, "5");
        QCOMPARE(w.ui().txtK1->text(), QString("1"));
        QCOMPARE(w.ui().txtGrenze->text(), QString("100"));
        w.ui().Text1->clear();
        QTest::keyClicks(w.ui().Text1, "28");
        QTest::keyClicks(w.ui().txtK2, "0");
        QTest::keyClicks(w.ui().txtHilfe, "?");
        QCOMPARE(w.ui().Text1->text(), QString("28"));
        QCOMPARE(w.ui().txtK2->text(), QString("-10"));
        QCOMPARE(w.ui().txtHilfe->text(), QString("?"));
        w.ui().txtAusgabe->setFocus();
        QTest::keyClicks(w.ui().txtAusgabe, "Notiz");
        QCOMPARE(w.output(), std::string("Notiz"));
    }

    // Each widget reports the mouse over it as its own control: the help line
    // shows that control's help text, or stays as it was for a control that
    // has none. (The texts themselves are the commands' to check.)
    void mouseMovesReachTheirControls() {
        const std::pair<QWidget*, Control> targets[] = {
            {w.ui().Command1, Control::Command1},
            {w.ui().Command2, Control::Command2},
            {w.ui().Command3, Control::Command3},
            {w.ui().Command4[0], Control::Command4},
            {w.ui().Command4[1], Control::Command4},
            {w.ui().Command5[0], Control::Command5},
            {w.ui().Command5[1], Control::Command5},
            {w.ui().Command6, Control::Command6},
            {w.ui().Command7, Control::Command7},
            {w.ui().Label2, Control::Label2},
            {w.ui().Label3, Control::Label3},
            {w.ui().Label4, Control::Label4},
            {w.ui().Text1, Control::Text1},
            {w.ui().txtGrenze, Control::txtGrenze},
            {w.ui().txtK1, Control::txtK1},
            {w.ui().txtK2, Control::txtK2},
            {w.ui().txtHilfe, Control::txtHilfe},
            {w.ui().VScroll1, Control::VScroll1},
            {w.ui().txtAusgabe->viewport(), Control::txtAusgabe},
        };
        for (const auto& [widget, control] : targets) {
            const QString before = QStringLiteral("vorher");
            w.ui().txtHilfe->setText(before);
            MoveCounter arrived(widget);
            QTest::mouseMove(widget, QPoint(widget->width() / 2, widget->height() / 2));
            QTRY_VERIFY(arrived.moves > 0);
            const auto help = quandrelle::helpText(control, w.window().Text(Control::txtGrenze));
            QCOMPARE(w.ui().txtHilfe->text(), help ? QString::fromStdString(*help) : before);
        }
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
        for (QWidget* box : std::initializer_list<QWidget*>{w.ui().Text1, w.ui().txtAusgabe}) {
            std::unique_ptr<QMenu> menu(box == w.ui().Text1
                                            ? w.ui().Text1->createStandardContextMenu()
                                            : w.ui().txtAusgabe->createStandardContextMenu());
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
        w.ui().Text1->setText(QStringLiteral("12.5"));
        QTest::mouseClick(w.ui().Command1, Qt::LeftButton);
        w.ui().txtK2->setText(QStringLiteral("0.5"));
        QTest::mouseClick(w.ui().Command5[0], Qt::LeftButton);
        QLocale::setDefault(before);
        QVERIFY(w.output().starts_with("\r\n n = 12\r\n"));
        QCOMPARE(w.ui().txtK2->text(), QString(" 1.5"));
    }
};

QUANDRELLE_WINDOW_TEST_MAIN(Form1Test)

#include "form1_test.moc"
