// SPDX-License-Identifier: GPL-3.0-or-later
#include "output_text.hpp"

#include <algorithm>

namespace quandrelle {

namespace {

// Writes the document form of program text; `out` may be `in` itself:
// nothing is written ahead of what was read.
template <typename Char> qsizetype toDocumentText(const Char* in, qsizetype size, QChar* out) {
    // The last line break is found before the forward pass, which must end a block there whatever
    // the count. Without any '\n' this ends at -1, which matches no index.
    qsizetype lastBreak = size - 1;
    while (lastBreak >= 0 && in[lastBreak] != '\n') {
        --lastBreak;
    }
    qsizetype written = 0;
    int lines = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = static_cast<char16_t>(in[i]);
        if (c == u'\r' && i + 1 < size && in[i + 1] == '\n') {
            continue;
        }
        // Seventy lines, each ended by LF, make three blocks: breaks 32, 64 and 70 stay '\n', the
        // others become separators. The last break is tested first and so never counted.
        if (c == u'\n' && i != lastBreak && ++lines % kLinesPerBlock != 0) {
            out[written++] = QChar::LineSeparator;
        } else {
            out[written++] = QChar(c);
        }
    }
    return written;
}

bool isBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

} // namespace

void toDocumentText(std::string_view text, QString& out) {
    // Plain char may be signed, so without the cast bytes from 0x80 up could compare as negative
    // and pass for ASCII.
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) { // the program's own output: one pass, no decoding
        // Each byte gives at most one character, so the full size is room enough; the second
        // resize trims what dropped CRs left over.
        out.resize(static_cast<qsizetype>(text.size()));
        out.resize(toDocumentText(text.data(), static_cast<qsizetype>(text.size()), out.data()));
    } else {
        out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        QChar* const buffer = out.data();
        out.resize(toDocumentText(reinterpret_cast<const char16_t*>(buffer), out.size(), buffer));
    }
}

QString toPastedDocumentText(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!isBreak(c)) {
            // A CR before LF writes nothing and leaves the break to the LF, so CR LF CR gives two
            // breaks.
            out += c;
        } else if (c != u'\r' || i + 1 == text.size() || text[i + 1] != u'\n') {
            out += QChar(u'\n'); // CR LF is one line break
        }
    }
    return out;
}

std::vector<qsizetype> cutsFor(QStringView paragraph) {
    std::vector<qsizetype> cuts;
    constexpr qsizetype kHalf = kLongestParagraph / 2;
    for (qsizetype start = 0; paragraph.size() - start > kLongestParagraph;) {
        // The window covers offsets 2048 to 4095 of the piece. A last blank at offset 3000 cuts at
        // 3001; 10000 characters without blanks are cut at 4096 and 8192.
        const qsizetype blank = paragraph.mid(start + kHalf, kHalf).lastIndexOf(u' ');
        qsizetype at = blank >= 0 ? start + kHalf + blank + 1 : start + kLongestParagraph;
        if (paragraph[at].isLowSurrogate() && paragraph[at - 1].isHighSurrogate()) {
            --at; // the pair stays whole
        }
        cuts.push_back(at);
        start = at;
    }
    return cuts;
}

QString readableText(QString raw, std::span<const qsizetype> cuts, QStringView lineBreak) {
    const auto isLineBreak = [](QChar c) {
        return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\n';
    };
    auto cut = cuts.begin();
    // The iterator only moves forward, so calls must come with rising positions; the whole pass
    // stays linear.
    const auto isCut = [&](qsizetype i) {
        while (cut != cuts.end() && *cut < i) {
            ++cut;
        }
        return cut != cuts.end() && *cut == i;
    };
    if (lineBreak.size() == 1) {
        // Writing never overtakes reading, as each character yields at most one. Cuts are matched
        // against the read index, since they count in the unshortened text.
        QChar* const text = raw.data();
        qsizetype written = 0;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const QChar c = text[i];
            if (!isLineBreak(c)) {
                text[written++] = c;
            } else if (!isCut(i)) {
                text[written++] = lineBreak[0];
            }
        }
        raw.truncate(written);
        return raw;
    }
    QString out;
    out.reserve(raw.size() + raw.size() / 16);
    qsizetype copied = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (!isLineBreak(raw[i])) {
            continue;
        }
        out += QStringView(raw).mid(copied, i - copied);
        copied = i + 1;
        if (!isCut(i)) {
            out += lineBreak;
        }
    }
    // The text after the last break, or all of it if there was none.
    out += QStringView(raw).mid(copied);
    return out;
}

} // namespace quandrelle
