// SPDX-License-Identifier: GPL-3.0-or-later
// How the real window looks: where the controls stand, colours, captions and
// pictures at every scale.

#include "window/form1.hpp"
#include "window/output_area.hpp"
#include "window/pictures.hpp"

#include "tests/support/window_input.hpp"
#include "tests/support/window_test_case.hpp"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTest>

using namespace quandrelle::testing;

namespace {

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

} // namespace

class AppearanceTest : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    // Places worked out by hand from the design (15 twips a pixel), and what
    // must hold for every control: inside the window, and overlapping
    // another only where the design makes them touch.
    void controlsStandAtTheirDesignedPlaces() {
        QCOMPARE(window().size(), QSize(717, 541)); // 10755 × 8115 twips
        QCOMPARE(ui().Command1->geometry(), QRect(8, 8, 173, 65));
        QCOMPARE(ui().VScroll1->geometry(), QRect(360, 76, 13, 33));
        QCOMPARE(ui().txtAusgabe->geometry(), QRect(8, 120, 693, 369));
        QCOMPARE(ui().txtHilfe->geometry(), QRect(8, 500, 697, 29));
        const QRect client = window().rect();
        const QList<QWidget*> controls =
            window().findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(controls.size(), 19);
        QSet<QString> overlapping;
        for (const QWidget* control : controls) {
            QVERIFY2(client.contains(control->geometry()), qPrintable(control->objectName()));
            for (const QWidget* other : controls) {
                if (control->objectName() < other->objectName() &&
                    control->geometry().intersects(other->geometry())) {
                    overlapping << control->objectName() + "/" + other->objectName();
                }
            }
        }
        const QSet<QString> designed = {
            "Command4_0/Label2", "Command4_1/Label2", "Command4_0/Command4_1",
            "Command4_0/txtK1",  "Command4_1/txtK1",  "Command5_0/Command5_1",
            "Command5_0/txtK2",  "Command5_1/txtK2",  "VScroll1/txtGrenze",
        };
        QCOMPARE(overlapping, designed);
        // Resizing moves nothing.
        const QRect help = ui().txtHilfe->geometry();
        window().resize(900, 700);
        QCOMPARE(ui().txtHilfe->geometry(), help);
    }

    void designedColours() {
        const QImage shot = window().grab().toImage();
        const auto colourAt = [&](QWidget* widget, QPoint inside) {
            return QColor(shot.pixel(widget->mapTo(&window(), inside)));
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
        const QImage shot = window().grab().toImage();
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

    void pictureButtonsShowNoWords() {
        for (QPushButton* button : {ui().Command1, ui().Command3, ui().Command6, ui().Command7}) {
            QVERIFY(!button->icon().isNull());
            QCOMPARE(button->text(), QString());
            QVERIFY(!button->accessibleName().isEmpty());
            // Crisp at twice the size: whole pixels, no blending between them.
            const QImage big = button->icon().pixmap(QSize(64, 64)).toImage();
            QCOMPARE(big.size(), QSize(64, 64));
            QCOMPARE(big.pixel(30, 30), big.pixel(31, 31));
        }
        QVERIFY(!window().windowIcon().isNull());
        QTest::mouseClick(ui().VScroll1, Qt::LeftButton, {}, QPoint(6, 3));
        QTest::mouseClick(ui().VScroll1, Qt::LeftButton, {}, QPoint(6, 3));
        QCOMPARE(ui().Command3->accessibleName(),
                 QString("Liste aller Treffer bis n =1000 erstellen"));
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
        QImage stop = quandrelle::pictures::stopSign()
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
};

QUANDRELLE_WINDOW_TEST_MAIN(AppearanceTest)

#include "appearance_test.moc"

#include <initializer_list>
