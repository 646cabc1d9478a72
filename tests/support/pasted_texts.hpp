// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts a user pastes into the output area, each with what a copy of it
// gives back (line breaks of every kind as LF): the one table that the text
// conversions and the real output area are tested from.

#include <QString>

#include <vector>

namespace quandrelle::testing {

struct PastedText {
    const char* name;
    QString pasted;
    QString copied;
};

inline std::vector<PastedText> pastedTexts() {
    const QString separator(QChar(0x2063)); // INVISIBLE SEPARATOR, as maths from the web has it
    const QString emoji = QStringLiteral("😀");
    QString words;
    QString emojiWords;
    for (int i = 0; i < 3000; ++i) {
        words += QStringLiteral("Teiler%1 ").arg(i);
        emojiWords += QStringLiteral("σ(n)=😀") + QString::number(i);
    }
    const QString lines =
        QString(5000, u'x') + "\n" + QString(4096, u'y') + "\n\n" + QString(4097, u'z');
    return {
        {"empty", "", ""},
        {"a U+2063 of the user's", "a" + separator + "b", "a" + separator + "b"},
        {"U+2063 before a line break", "a" + separator + "\nb", "a" + separator + "\nb"},
        {"U+2063 last", "abc" + separator, "abc" + separator},
        {"U+2063 twice before CR LF", "a" + separator + separator + "\r\nb",
         "a" + separator + separator + "\nb"},
        {"CR LF", "x\r\ny\r\n", "x\ny\n"},
        {"Qt's frame markers U+FDD0 and U+FDD1", QStringLiteral("a\uFDD0b\uFDD1\uFDD0c"),
         QStringLiteral("a\uFDD0b\uFDD1\uFDD0c")},
        {"U+2028 between many lines", (QString(100, u'l') + QChar(0x2028)).repeated(200),
         (QString(100, u'l') + "\n").repeated(200)},
        {"CR alone", "x\ry", "x\ny"},
        {"line and paragraph separators", QStringLiteral("x\u2028y\u2029z"), "x\ny\nz"},
        {"5000 characters with U+2063 at the cut",
         QString(4095, u'x') + separator + QString(904, u'y'),
         QString(4095, u'x') + separator + QString(904, u'y')},
        {"5000 characters with U+2063 here and there", (QString(700, u'q') + separator).repeated(7),
         (QString(700, u'q') + separator).repeated(7)},
        {"a surrogate pair across the cut", QString(4095, u'x') + emoji + "z",
         QString(4095, u'x') + emoji + "z"},
        {"surrogate pairs and no blank", emojiWords, emojiWords},
        {"words", words.repeated(8), words.repeated(8)},
        {"lines of several lengths", lines, lines},
        {"a megabyte of digits", QString(1 << 20, u'9'), QString(1 << 20, u'9')},
    };
}

} // namespace quandrelle::testing
