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
        std::vector<qsizetype> cuts;
        const QString document = toPastedDocumentText(pasted, cuts);
        QCOMPARE(readableText(document, cuts, u"\n"), copied);
        QCOMPARE(readableText(document, cuts, u"\r\n"), QString(copied).replace("\n", "\r\n"));
        // Paragraphs stay short, and every cut lies between whole characters.
        qsizetype paragraphStart = 0;
        for (qsizetype i = 0; i <= document.size(); ++i) {
            if (i == document.size() || document[i] == u'\n' ||
                document[i] == QChar::ParagraphSeparator) {
                QVERIFY2(i - paragraphStart <= kLongestParagraph, qPrintable(QString::number(i)));
                paragraphStart = i + 1;
            }
        }
        for (const qsizetype cut : cuts) {
            QCOMPARE(document[cut], QChar(QChar::ParagraphSeparator));
            QVERIFY(!document[cut - 1].isHighSurrogate());
        }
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
