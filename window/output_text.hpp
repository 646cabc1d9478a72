// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text of the output area on its way into the document and out of it,
// as pure functions.
//
// A text document keeps paragraphs (blocks); inside one, U+2028 (a line
// separator) breaks the line. The commands write CR LF line breaks, and a
// search writes hundreds of thousands of lines, each of which would cost a
// block; so the program's lines share blocks, kLinesPerBlock at a time.
//
// Qt lays out a whole paragraph whenever a line of it is shown, which for a
// pasted megabyte without a line break takes seconds. So a long pasted line
// is cut into paragraphs of at most kLongestParagraph characters. A cut is a
// paragraph break like any other in the document's characters; the document
// marks it in the format of that paragraph break, which no pasted or typed
// text carries, so that nothing the user pastes can forge or hide one. Read
// back, a cut is no line break at all, and every other paragraph break and
// line separator is one, written as the reader asks (CR LF for the
// commands, LF for a copy): every character the user put in comes back as
// it was, and line breaks of every kind (CR LF, LF, CR, U+2028, U+2029) come
// back as line breaks.

#include <QString>
#include <QStringView>

#include <span>
#include <string_view>
#include <vector>

namespace quandrelle {

inline constexpr int kLinesPerBlock = 32;
inline constexpr qsizetype kLongestParagraph = 4096;

// The program's text as the document takes it: CR LF and LF become line
// separators, every kLinesPerBlock-th line break and the last one '\n',
// which ends its block, so that the next text starts a block of its own.
void toDocumentText(std::string_view text, QString& out);

// Pasted text as the document takes it: every line break, U+2028 included,
// a '\n', which ends a paragraph. The output area cuts what is still too
// long where it lands (cutsFor).
QString toPastedDocumentText(QStringView text);

// Where a paragraph longer than kLongestParagraph is cut into pieces of at
// most that length: the positions in `paragraph` before which a cut goes, in
// ascending order. A cut falls after a blank in the second half of a piece
// where there is one, and never between the two halves of a surrogate pair.
std::vector<qsizetype> cutsFor(QStringView paragraph);

// The text of a stretch of the document as it reads: `raw` as the document
// gives it (paragraph breaks as U+2029 or '\n', line separators as U+2028),
// with the paragraph breaks at the positions `cuts` (ascending) left out and
// every other break written as `lineBreak`. One pass; for a line break of
// one character (a copy's LF) in place, so that reading back a listing of
// tens of megabytes takes no second copy of it.
QString readableText(QString raw, std::span<const qsizetype> cuts, QStringView lineBreak);

} // namespace quandrelle
