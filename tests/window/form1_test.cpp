// SPDX-License-Identifier: GPL-3.0-or-later
// The real window, driven through real input events on the offscreen platform.

#include "window/application.hpp"
#include "window/form1.hpp"
#include "window/output_area.hpp"
#include "window/pictures.hpp"

#include "tests/support/brute_force.hpp"
#include "tests/support/output_lines.hpp"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>

#include <memory>

using quandrelle::Control;
using quandrelle::Form1;

namespace {

const char* const kExpected44 = "\r\n n = 44\r\n Primzahlpotenzen 2 ' 2 ,  11 ' 1 , \r\n"
                                " S(n)=  40\r\n Differenz S(n)-n:  -4\r\n\r\n";

int count(const std::string& text, const std::string& piece) {
    return static_cast<int>(quandrelle::testing::countOf(text, piece));
}

// The separate runs of columns with white pixels in the middle band of a
// STOP sign: one for each letter of its word.
int whiteStrokesAcross(const QImage& sign) {
    const int top = sign.height() * 12 / 32;
    const int bottom = sign.height() * 20 / 32;
    int runs = 0;
    bool inRun = false;
    for (int x = sign.width() / 8; x < sign.width() * 7 / 8; ++x) {
        bool white = false;
        for (int y = top; y <= bottom && !white; ++y) {
            const QColor c = sign.pixelColor(x, y);
            white = c.red() > 200 && c.green() > 200 && c.blue() > 200;
        }
        runs += white && !inRun ? 1 : 0;
        inRun = white;
    }
    return runs;
}

void clickUpArrow(QScrollBar* bar) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, 3));
}
void clickDownArrow(QScrollBar* bar) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 4));
}

} // namespace

class Form1Test : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Form1> window;
    [[nodiscard]] const quandrelle::Form1Controls& ui() const { return window->controls(); }
    [[nodiscard]] std::string output() const { return window->Text(Control::txtAusgabe); }
    void toTheTopOfTheScrollBar() {
        for (int i = 0; i < 6; ++i) {
            clickUpArrow(ui().VScroll1);
        }
        QCOMPARE(window->Text(Control::txtGrenze), std::string("10000000"));
    }

private Q_SLOTS:
    void init() {
        window = std::make_unique<Form1>();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    void cleanup() { window.reset(); }

    void startsWithItsInitialValues() {
        QCOMPARE(ui().Text1->text(), QString("44"));
        QCOMPARE(ui().txtGrenze->text(), QString("100"));
        QCOMPARE(ui().txtK1->text(), QString("1"));
        QCOMPARE(ui().txtK2->text(), QString("-1"));
        QCOMPARE(output(), std::string());
        QCOMPARE(ui().txtHilfe->text(), QString());
        QCOMPARE(window->Tag(Control::Command6), std::string("1"));
        QCOMPARE(window->Value(), 1);
        QCOMPARE(window->windowTitle(), QString("Spezielle Quandrelle"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ui().Command1));
        QTest::keyClick(ui().Command1, Qt::Key_Space);
        QCOMPARE(output(), std::string(kExpected44));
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
        QCOMPARE(output(), std::string(kExpected44));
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
        QCOMPARE(window->Tag(Control::Command6), std::string("0"));
        press(ui().Command3, Qt::Key_Enter);
        QVERIFY(output().ends_with("\r\nSuche abgebrochen bei 2\r\n"));
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            QVERIFY2(!button->isDefault() && !button->autoDefault(),
                     qPrintable(button->objectName()));
        }
    }

    void buttonsRunTheirCommands() {
        QTest::mouseClick(ui().Command1, Qt::LeftButton);
        QCOMPARE(output(), std::string(kExpected44));
        QTest::mouseClick(ui().Command2, Qt::LeftButton);
        QCOMPARE(output(), std::string());
        QTest::mouseClick(ui().Command3, Qt::LeftButton);
        QCOMPARE(count(output(), "Primfaktoren:"), 6);
        QVERIFY(output().ends_with("\r\nSuche beendet\r\n"));
        QTest::mouseClick(ui().Command6, Qt::LeftButton);
        QCOMPARE(window->Tag(Control::Command6), std::string("0"));
        QTest::mouseClick(ui().Command3, Qt::LeftButton);
        QVERIFY(output().ends_with("\r\nSuche gestartet\r\n\r\nSuche abgebrochen bei 2\r\n"));
        QCOMPARE(window->Tag(Control::Command6), std::string("1"));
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
                QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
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
        QCOMPARE(window->Value(), 1);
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

    void mouseMovesShowTheHelpText() {
        const std::pair<QWidget*, const char*> targets[] = {
            {ui().Command1, "Einzelne Zahl untersuchen"},
            {ui().Command2, "Bildschirm löschen"},
            {ui().Command3, "Liste aller Treffer bis n =100 erstellen"},
            {ui().Command4[0], "+/- Schalter benutzen!"},
            {ui().Command6, "Abbruch des Suchvorgangs"},
            {ui().Command7, "Programm beenden"},
            {ui().Label2, "Hier das Sieb einstellen"},
            {ui().Text1, "Hier die gewünschte Zahl 0 < n < 100.000.000 eingeben"},
            {ui().txtAusgabe->viewport(), "Ausgabebildschirm kann beschrieben und kopiert werden"},
            {ui().txtGrenze, "Empfehlung: Langsam hochfahren, da die Rechenzeit merklich wächst!"},
            {ui().txtK1, "+/- Schalter benutzen!"},
            {ui().txtK2, "Hier sind auch freihändige Eingaben erlaubt"},
        };
        for (const auto& [widget, text] : targets) {
            ui().txtHilfe->clear();
            QTest::mouseMove(widget, QPoint(widget->width() / 2, widget->height() / 2));
            QTRY_COMPARE(ui().txtHilfe->text(), QString::fromUtf8(text));
        }
        ui().txtHilfe->clear();
        QTest::mouseMove(ui().Command4[1], QPoint(5, 5));
        QTRY_COMPARE(ui().txtHilfe->text(), QString("+/- Schalter benutzen!"));

        QTest::mouseMove(ui().Text1, QPoint(5, 5));
        QTRY_COMPARE(ui().txtHilfe->text().left(8), QString("Hier die"));
        for (QWidget* silent :
             std::initializer_list<QWidget*>{ui().Command5[0], ui().Command5[1], ui().Label3,
                                             ui().Label4, ui().VScroll1, ui().txtHilfe}) {
            QTest::mouseMove(silent, QPoint(silent->width() / 2, silent->height() / 2));
            QTest::qWait(5);
            QCOMPARE(ui().txtHilfe->text().left(8), QString("Hier die"));
        }
    }

    void controlsStandAtTheirDesignedPlaces() {
        struct Designed {
            const char* name;
            int left, top, width, height; // twips
        };
        const Designed table[] = {
            {"Command1", 120, 120, 2595, 975},    {"Command6", 3000, 120, 615, 975},
            {"Command3", 3660, 120, 1935, 975},   {"Label2", 5760, 420, 795, 375},
            {"Command4_0", 6480, 360, 375, 255},  {"Command4_1", 6480, 600, 375, 255},
            {"txtK1", 6840, 360, 495, 495},       {"Label4", 7380, 420, 195, 315},
            {"Label3", 7620, 420, 255, 375},      {"txtK2", 7920, 360, 2235, 495},
            {"Command5_0", 10140, 360, 375, 255}, {"Command5_1", 10140, 600, 375, 255},
            {"Text1", 120, 1140, 2595, 495},      {"txtGrenze", 3000, 1140, 2415, 495},
            {"VScroll1", 5400, 1140, 195, 495},   {"Command2", 5760, 1140, 555, 495},
            {"Command7", 9960, 1140, 555, 495},   {"txtAusgabe", 120, 1800, 10395, 5535},
            {"txtHilfe", 120, 7500, 10455, 435},
        };
        const auto px = [](int twips) { return qRound(twips / 15.0); };
        for (const auto& d : table) {
            auto* widget = window->findChild<QWidget*>(d.name);
            QVERIFY2(widget != nullptr, d.name);
            QCOMPARE(widget->geometry(), QRect(px(d.left), px(d.top), px(d.width), px(d.height)));
        }
        QCOMPARE(window->size(), QSize(717, 541));
        // Resizing moves nothing.
        window->resize(900, 700);
        QCOMPARE(ui().txtHilfe->geometry(), QRect(8, 500, 697, 29));
    }

    void designedColours() {
        QTest::qWait(20);
        const QImage shot = window->grab().toImage();
        const auto colourAt = [&](QWidget* widget, QPoint inside) {
            return QColor(shot.pixel(widget->mapTo(window.get(), inside)));
        };
        const QColor lightCyan(128, 255, 255);
        const QColor lightYellow(255, 255, 192);
        QCOMPARE(colourAt(ui().Command1, QPoint(8, 8)), lightCyan);
        QCOMPARE(colourAt(ui().Text1, QPoint(6, 6)), lightCyan);
        QCOMPARE(colourAt(ui().Command3, QPoint(8, 8)), lightYellow);
        QCOMPARE(colourAt(ui().Command6, QPoint(6, 6)), lightYellow);
        QCOMPARE(colourAt(ui().txtGrenze, QPoint(6, 6)), lightYellow);
        QCOMPARE(colourAt(ui().Command2, QPoint(6, 6)), QColor(255, 255, 255));
        QCOMPARE(colourAt(ui().txtAusgabe, QPoint(20, 20)), QColor(255, 255, 255));
        QCOMPARE(colourAt(ui().txtHilfe, QPoint(6, 6)), QColor(255, 0, 0));
        QCOMPARE(ui().txtHilfe->palette().color(QPalette::Text), QColor(255, 255, 0));
        const QColor background = QColor(shot.pixel(3, 3));
        const QColor labelFace = colourAt(ui().Label2, QPoint(ui().Label2->width() - 2, 2));
        QVERIFY(background != labelFace);
        QCOMPARE(QColor(shot.pixel(600, 80)), background); // between the controls
    }

    // The captions "S(n)=" and "n" stand on one baseline, although their
    // boxes differ in height: the lowest row of the S and of the n.
    void captionsShareOneBaseline() {
        const QImage shot = window->grab().toImage();
        const auto isInk = [&](int x, int y) { return QColor(shot.pixel(x, y)).value() < 96; };
        // The lowest row with ink in the columns [left, right) of a label,
        // in window coordinates.
        const auto lowestInk = [&](const QLabel* label, int left, int right) {
            const QRect box = label->geometry();
            for (int y = box.bottom(); y >= box.top(); --y) {
                for (int x = box.left() + left; x < box.left() + right; ++x) {
                    if (isInk(x, y)) {
                        return y;
                    }
                }
            }
            return -1;
        };
        // The S is the first run of columns with ink in "S(n)=".
        const QRect caption = ui().Label2->geometry();
        int sBegin = 0;
        while (sBegin < caption.width() && lowestInk(ui().Label2, sBegin, sBegin + 1) < 0) {
            ++sBegin;
        }
        int sEnd = sBegin;
        while (sEnd < caption.width() && lowestInk(ui().Label2, sEnd, sEnd + 1) >= 0) {
            ++sEnd;
        }
        const int sBottom = lowestInk(ui().Label2, sBegin, sEnd);
        const int nBottom = lowestInk(ui().Label4, 0, ui().Label4->width());
        QVERIFY(sBottom > 0 && nBottom > 0);
        QCOMPARE(nBottom, sBottom);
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

    void outputKeepsLineBreaksAndCopiesPlainText() {
        QTest::mouseClick(ui().Command1, Qt::LeftButton);
        QCOMPARE(ui().txtAusgabe->toPlainText().count('\n'), 6);
        QCOMPARE(ui().txtAusgabe->toPlainText().count('\r'), 0);
        ui().txtAusgabe->selectAll();
        ui().txtAusgabe->copy();
        const QMimeData* copied = QApplication::clipboard()->mimeData();
        QVERIFY(copied != nullptr);
        QCOMPARE(copied->formats(), QStringList{"text/plain"});
        QCOMPARE(copied->text(), QString::fromUtf8(kExpected44).replace("\r\n", "\n"));
    }

    // The output keeps many lines to a paragraph; a triple click still
    // selects just the line under the mouse.
    void tripleClickSelectsTheLineUnderTheMouse() {
        QTest::mouseClick(ui().Command1, Qt::LeftButton);
        QTest::mouseClick(ui().Command1, Qt::LeftButton);
        const QTextCursor found = ui().txtAusgabe->document()->find(QStringLiteral("S(n)="));
        QVERIFY(!found.isNull());
        const QPoint at = ui().txtAusgabe->cursorRect(found).center();
        QWidget* viewport = ui().txtAusgabe->viewport();
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
        QCOMPARE(ui().txtAusgabe->textCursor().selectedText(), QString(" S(n)=  40"));
    }

    // While a listing pours in, the user scrolls up to read and selects a
    // line; the view stays there and the selection holds until the end.
    void scrollingUpAndSelectingDuringAListing() {
        for (int i = 0; i < 5; ++i) {
            clickUpArrow(ui().VScroll1);
        }
        QTest::mouseClick(ui().Command4[1], Qt::LeftButton);
        QTest::mouseClick(ui().Command5[0], Qt::LeftButton);
        QTest::mouseClick(ui().Command5[0], Qt::LeftButton);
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
        QVERIFY(output().ends_with("\r\nSuche beendet\r\n"));
        QCOMPARE(bar->value(), 0);
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(area->textCursor().selectedText(), QString(" 2  Primfaktoren: 2 ' 1 , "));
    }

    // A megabyte without a blank, pasted into the output area, once took Qt's
    // line breaking minutes; ctest's time limit for this test catches a relapse.
    void pastingAMegabyteWithoutBlanksIntoTheOutput() {
        QApplication::clipboard()->setText(QString(1 << 20, QLatin1Char('9')));
        ui().txtAusgabe->setFocus();
        QTest::keyClick(ui().txtAusgabe, Qt::Key_V, Qt::ControlModifier);
        QTest::qWait(10);
        QCOMPARE(output().size(), std::size_t{1} << 20);
        QTest::mouseClick(ui().Command1, Qt::LeftButton);
        QVERIFY(output().ends_with(kExpected44));
    }

    void picturesAndAccessibleNames() {
        for (QPushButton* button : {ui().Command1, ui().Command3, ui().Command6, ui().Command7}) {
            QVERIFY(!button->icon().isNull());
            QCOMPARE(button->text(), QString());
            QVERIFY(!button->accessibleName().isEmpty());
            // Crisp at twice the size: whole pixels, no blending between them.
            const QImage big = button->icon().pixmap(QSize(64, 64)).toImage();
            QCOMPARE(big.size(), QSize(64, 64));
            QCOMPARE(big.pixel(30, 30), big.pixel(31, 31));
        }
        QVERIFY(!window->windowIcon().isNull());
        QTest::mouseClick(ui().VScroll1, Qt::LeftButton, {}, QPoint(6, 3));
        QTest::mouseClick(ui().VScroll1, Qt::LeftButton, {}, QPoint(6, 3));
        QCOMPARE(ui().Command3->accessibleName(),
                 QString("Liste aller Treffer bis n =1000 erstellen"));
    }

    // What a screen reader finds: the window as a frame named by its
    // caption, every control with a German name of its own, and the help
    // text of each control that has one as its description.
    void accessibleNamesRolesAndDescriptions() {
        QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(window.get());
        QVERIFY(frame != nullptr);
        QCOMPARE(frame->role(), QAccessible::Window);
        QCOMPARE(frame->text(QAccessible::Name), QString("Spezielle Quandrelle"));
        const std::pair<const char*, const char*> named[] = {
            {"Text1", "Zahl n"},
            {"txtAusgabe", "Ausgabe"},
            {"txtHilfe", "Hilfezeile"},
            {"txtGrenze", "Suchgrenze"},
            {"VScroll1", "Exponent der Suchgrenze"},
            {"txtK1", "Koeffizient k1"},
            {"Command4_0", "k1 erhöhen"},
            {"Command4_1", "k1 verringern"},
            {"txtK2", "Koeffizient k2"},
            {"Command5_0", "k2 erhöhen"},
            {"Command5_1", "k2 verringern"},
        };
        for (const auto& [objectName, name] : named) {
            auto* control = window->findChild<QWidget*>(objectName);
            QVERIFY2(control != nullptr, objectName);
            QCOMPARE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name),
                     QString::fromUtf8(name));
        }
        QStringList names;
        for (int i = 0; i < frame->childCount(); ++i) {
            const QString name = frame->child(i)->text(QAccessible::Name);
            QVERIFY2(!name.isEmpty(), qPrintable(frame->child(i)->object()->objectName()));
            names << name;
        }
        QCOMPARE(names.size(), 19); // every control
        QCOMPARE(names.removeDuplicates(), 0);
        const std::pair<QWidget*, Control> described[] = {
            {ui().Command1, Control::Command1},     {ui().Command2, Control::Command2},
            {ui().Command3, Control::Command3},     {ui().Command4[1], Control::Command4},
            {ui().Command6, Control::Command6},     {ui().Command7, Control::Command7},
            {ui().Label2, Control::Label2},         {ui().Text1, Control::Text1},
            {ui().txtAusgabe, Control::txtAusgabe}, {ui().txtGrenze, Control::txtGrenze},
            {ui().txtK1, Control::txtK1},           {ui().txtK2, Control::txtK2},
        };
        for (const auto& [control, which] : described) {
            QCOMPARE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Description),
                     QString::fromStdString(*quandrelle::helpText(which, "100")));
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(ui().Label3)->text(QAccessible::Description),
                 QString());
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

    // At 100 % and 200 % the pictures are the 32-pixel art, at 200 % doubled
    // pixel for pixel; at any other scale they are drawn at device
    // resolution, and the STOP sign keeps its word.
    void picturesAtEveryScale_data() {
        QTest::addColumn<qreal>("scale");
        for (const qreal scale : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0}) {
            QTest::newRow(qPrintable(QString::number(scale))) << scale;
        }
    }
    void picturesAtEveryScale() {
        QFETCH(qreal, scale);
        const QImage art16(QStringLiteral(":/pictures/stop_sign_16.xpm"));
        const QImage art32(QStringLiteral(":/pictures/stop_sign_32.xpm"));
        QImage stop = quandrelle::Pictures::stopSign()
                          .pixmap(QSize(32, 32), scale)
                          .toImage()
                          .convertToFormat(QImage::Format_ARGB32);
        stop.setDevicePixelRatio(1); // compared pixel for pixel
        const int side = qRound(32 * scale);
        QCOMPARE(stop.size(), QSize(side, side));
        const auto enlarged = [side](const QImage& art) {
            return art.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                .convertToFormat(QImage::Format_ARGB32);
        };
        if (side % 32 == 0) {
            QCOMPARE(stop, enlarged(art32));
            return;
        }
        QVERIFY(stop != enlarged(art16));
        QCOMPARE(whiteStrokesAcross(stop), 4);            // S, T, O and P
        QCOMPARE(whiteStrokesAcross(enlarged(art16)), 1); // the 16-pixel art's bar
    }

    void stopClickFromTheEventQueueAbortsASearch() {
        toTheTopOfTheScrollBar();
        QTimer::singleShot(20, this, [this] { QTest::mouseClick(ui().Command6, Qt::LeftButton); });
        QTest::mouseClick(ui().Command3, Qt::LeftButton);
        const std::string text = output();
        const auto abortAt = text.rfind("\r\nSuche abgebrochen bei ");
        QVERIFY(abortAt != std::string::npos);
        QVERIFY(text.ends_with("\r\n"));
        QCOMPARE(count(text, "Suche beendet"), 0);
        QCOMPARE(window->Tag(Control::Command6), std::string("1"));
        // The line names the first number not yet tested: the hit before it
        // is the largest power of two below it.
        const long next = std::stol(text.substr(abortAt + 24));
        long power = 1;
        while (power * 2 < next) {
            power *= 2;
        }
        QVERIFY(text.find(" " + std::to_string(power) + "  Primfaktoren:") != std::string::npos);
        QVERIFY(text.find(" " + std::to_string(power * 2) + "  Primfaktoren:") ==
                std::string::npos);
    }

    void nestedSearchAbortedLetsTheOuterOneFinish() {
        toTheTopOfTheScrollBar();
        QTimer::singleShot(0, this, [this] {
            QTimer::singleShot(5, this,
                               [this] { QTest::mouseClick(ui().Command6, Qt::LeftButton); });
            QTest::mouseClick(ui().Command3, Qt::LeftButton);
        });
        QTest::mouseClick(ui().Command3, Qt::LeftButton);
        const std::string text = output();
        QCOMPARE(count(text, "Suche gestartet"), 2);
        QCOMPARE(count(text, "Suche abgebrochen bei"), 1);
        QCOMPARE(count(text, "Suche beendet"), 1);
        QVERIFY(text.ends_with(" 8388608  Primfaktoren: 2 ' 23 , \r\n\r\nSuche beendet\r\n"));
    }

    // Hit lines reach the output area in batches; the text must be exactly
    // what appending each line at once would give, also with other output
    // (a report clicked during the search) in between.
    void batchedOutputIsExactlyTheLinesInOrder() {
        for (int i = 0; i < 5; ++i) {
            clickUpArrow(ui().VScroll1);
        }
        QTest::mouseClick(ui().Command4[1], Qt::LeftButton);
        QTest::mouseClick(ui().Command5[0], Qt::LeftButton);
        QTest::mouseClick(ui().Command5[0], Qt::LeftButton);
        int reportAfter = 0; // the number of hit lines shown when the report was clicked
        QTimer::singleShot(10, this, [&] {
            reportAfter = count(output(), "Primfaktoren:");
            QTest::mouseClick(ui().Command1, Qt::LeftButton);
        });
        QTest::mouseClick(ui().Command3, Qt::LeftButton);

        const auto sigma = quandrelle::testing::divisorSums(1'000'000);
        std::string expected = "\r\nSuche gestartet\r\n";
        int lines = 0;
        for (std::uint32_t n = 2; n <= 1'000'000; ++n) {
            if (sigma[n] == n + 1) {
                if (lines++ == reportAfter) {
                    expected += kExpected44;
                }
                expected += " " + std::to_string(n) +
                            "  Primfaktoren:" + quandrelle::testing::primePowerList(n) + "\r\n";
            }
        }
        expected += "\r\nSuche beendet\r\n";
        QCOMPARE(lines, 78498);
        QVERIFY(reportAfter > 0 && reportAfter < lines);
        QVERIFY(output() == expected);
        // The view followed the end of the text.
        QScrollBar* bar = ui().txtAusgabe->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
    }

    // New output follows the end, unless the user has scrolled up to read.
    void outputStaysWhereTheUserScrolled() {
        for (int i = 0; i < 5; ++i) {
            QTest::mouseClick(ui().Command1, Qt::LeftButton);
        }
        QScrollBar* bar = ui().txtAusgabe->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        bar->setValue(0);
        QTest::mouseClick(ui().Command1, Qt::LeftButton);
        QCOMPARE(bar->value(), 0);
        bar->setValue(bar->maximum());
        QTest::mouseClick(ui().Command1, Qt::LeftButton);
        QCOMPARE(bar->value(), bar->maximum());
    }

    void exitAndCloseEndASearchAtOnce_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("exit button") << "exit";
        QTest::newRow("close box") << "close";
    }

    void exitAndCloseEndASearchAtOnce() {
        QFETCH(QString, how);
        QProcess child;
        child.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        child.start(QCoreApplication::applicationFilePath(), {"--end-during-search", how});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const QString report = QString::fromUtf8(child.readAllStandardOutput());
        // The child prints how long the program took to end after the request,
        // and the last output line it saw.
        const QStringList lines = report.split('\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.size() == 2, qPrintable(report));
        QVERIFY2(lines[0].toLongLong() < 1000, qPrintable(report));
        QVERIFY2(lines[1] == "searching", qPrintable(report));
    }
};

// The child of exitAndCloseEndASearchAtOnce: the program as main() runs it,
// with a prime search to 10^7 under way when the exit button is clicked or the
// window's close box is used.
static int endDuringSearch(int argc, char* argv[], const QString& how) {
    QApplication application(argc, argv);
    quandrelle::prepareApplication();
    Form1 window;
    window.show();
    QElapsedTimer sinceRequest;
    QTimer::singleShot(0, &window, [&] {
        const auto& ui = window.controls();
        for (int i = 0; i < 6; ++i) {
            clickUpArrow(ui.VScroll1);
        }
        QTest::mouseClick(ui.Command4[1], Qt::LeftButton);
        QTest::mouseClick(ui.Command5[0], Qt::LeftButton);
        QTest::mouseClick(ui.Command5[0], Qt::LeftButton);
        QTimer::singleShot(50, &window, [&] {
            sinceRequest.start();
            if (how == "exit") {
                QTest::mouseClick(ui.Command7, Qt::LeftButton);
            } else {
                window.close();
            }
        });
        QTest::mouseClick(ui.Command3, Qt::LeftButton);
    });
    const int status = QApplication::exec();
    const std::string text = window.Text(Control::txtAusgabe);
    std::printf("%lld\n%s\n", static_cast<long long>(sinceRequest.elapsed()),
                text.find("Suche beendet") == std::string::npos ? "searching" : "finished");
    return status;
}

int main(int argc, char* argv[]) {
    if (argc == 3 && QString(argv[1]) == "--end-during-search") {
        return endDuringSearch(1, argv, QString(argv[2]));
    }
    QApplication application(argc, argv);
    quandrelle::prepareApplication();
    Form1Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "form1_test.moc"
