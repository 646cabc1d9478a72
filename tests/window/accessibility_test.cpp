// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader learns of the window through Qt's accessibility
// interface; screen_reader_test.py reads the same over AT-SPI.

#include "commands/commands.hpp"
#include "window/form1.hpp"
#include "window/output_area.hpp"

#include "commands/controls.hpp"
#include "tests/support/window_input.hpp"
#include "tests/support/window_test_case.hpp"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTest>

using quandrelle::Control;
using namespace quandrelle::testing;

class AccessibilityTest : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    // A screen reader's request for the whole text of the output area gets
    // at most four million characters, however long the text: more would
    // not fit a message of the accessibility bus. Everything else it asks
    // of the area is Qt's own answer.
    void wholeTextRequestsStayWithinTheBus() {
        QAccessibleInterface* area = QAccessible::queryAccessibleInterface(ui().txtAusgabe);
        QVERIFY(area != nullptr && area->textInterface() != nullptr);
        QCOMPARE(area->role(), QAccessible::EditableText);
        QCOMPARE(area->text(QAccessible::Name), QString("Ausgabe"));
        QCOMPARE(QAccessible::queryAccessibleInterface(ui().txtAusgabe), area);
        std::string line = " 1234567  Primfaktoren: 1234567 ' 1 , \r\n";
        std::string text;
        while (text.size() < 6'000'000) {
            text += line;
        }
        ui().txtAusgabe->setText(text);
        QAccessibleTextInterface* reading = area->textInterface();
        const int count = reading->characterCount();
        QVERIFY(count > 5'000'000);
        const QString whole = reading->text(0, count);
        QCOMPARE(whole.size(), 1 << 22);
        QVERIFY(whole.startsWith(" 1234567  Primfaktoren:"));
        QCOMPARE(reading->text(count - 10, count).size(), 10);
        QCOMPARE(reading->text(0, 8), QString(" 1234567"));
        ui().txtAusgabe->setText("");
        QCOMPARE(reading->characterCount(), 0);
    }

    // What a screen reader finds: the window as a frame named by its
    // caption, every control with a German name of its own, and the help
    // text of each control that has one as its description.
    void accessibleNamesRolesAndDescriptions() {
        QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&window());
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
            auto* control = window().findChild<QWidget*>(objectName);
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
};

QUANDRELLE_WINDOW_TEST_MAIN(AccessibilityTest)

#include "accessibility_test.moc"

#include <optional>
#include <string>
#include <utility>
