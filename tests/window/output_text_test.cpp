// SPDX-License-Identifier: GPL-3.0-or-later
// The output area's text conversions: what a paste puts into the document
// reads back as it was pasted, whatever it holds; the program's output reads
// back as written.

#include "window/output_text.hpp"

#include "tests/support/pasted_texts.hpp"

#include <QTest>

#include <string>
#include <vector>

using namespace quandrelle;

class OutputTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pastedTextReadsBackAsPasted_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("copied");
        for (const testing::PastedText& text : testing::pastedTexts()) {
            QTest::newRow(text.name) << text.pasted << text.copied;
        }
    }
    void pastedTextReadsBackAsPasted() {
        QFETCH(QString, pasted);
        QFETCH(QString, copied);
        // Each paragraph of the pasted text cut as the output area cuts it.
        QString document;
        std::vector<qsizetype> cuts;
        const QString pastedDocument = toPastedDocumentText(pasted);
        for (const QStringView paragraph : QStringView(pastedDocument).split(u'\n')) {
            if (!document.isEmpty() || !cuts.empty()) {
                document += u'\n';
            }
            qsizetype from = 0;
            for (const qsizetype at : cutsFor(paragraph)) {
                QVERIFY(at - from <= kLongestParagraph && at > from);
                QVERIFY(!paragraph[at - 1].isHighSurrogate());
                document += paragraph.mid(from, at - from);
                cuts.push_back(document.size());
                document += QChar::ParagraphSeparator;
                from = at;
            }
            QVERIFY(paragraph.size() - from <= kLongestParagraph);
            document += paragraph.mid(from);
        }
        QCOMPARE(readableText(document, cuts, u"\n"), copied);
        QCOMPARE(readableText(document, cuts, u"\r\n"), QString(copied).replace("\n", "\r\n"));
    }

    // The program writes CR LF lines; they read back as written, and the
    // document keeps kLinesPerBlock of them to a paragraph, the last ending one.
    void programTextReadsBackAsWritten_data() {
        QTest::addColumn<QString>("written");
        QTest::newRow("one line") << "x\r\n";
        QTest::newRow("no line break") << "Suche";
        QString many;
        for (int i = 0; i < 100; ++i) {
            many += QStringLiteral(" %1  Primfaktoren: %1 ' 1 , \r\n").arg(i);
        }
        QTest::newRow("a hundred lines") << many;
        QTest::newRow("not ASCII") << QStringLiteral("σ(n) = 😀\r\n\r\n");
    }
    void programTextReadsBackAsWritten() {
        QFETCH(QString, written);
        QString document;
        const std::string utf8 = written.toStdString();
        toDocumentText(utf8, document);
        QCOMPARE(readableText(document, {}, u"\r\n"), written);
        const qsizetype lines = written.count(u'\n');
        QCOMPARE(document.count(u'\n'), lines == 0 ? 0 : (lines - 1) / kLinesPerBlock + 1);
        QCOMPARE(document.endsWith(u'\n'), written.endsWith(u'\n'));
    }
};

QTEST_APPLESS_MAIN(OutputTextTest)

#include "output_text_test.moc"
