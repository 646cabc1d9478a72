#pragma once
// The large output area: plain text that the commands append to and that the
// user may edit and copy.
//
// The commands write CR LF line breaks; the document keeps paragraphs, so the
// area translates on the way in and out. Appending goes through a cursor at
// the end, never through the whole text, and the view follows the end unless
// the user has scrolled up to read. Copying offers plain text only: a rich
// text copy of millions of lines would cost seconds and hundreds of megabytes.

#include <QPlainTextEdit>

#include <string>
#include <string_view>

namespace quandrelle {

class OutputArea : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit OutputArea(QWidget* parent);

    void append(std::string_view text);
    [[nodiscard]] std::string text() const; // with CR LF line breaks
    void setText(std::string_view text);

protected:
    [[nodiscard]] QMimeData* createMimeDataFromSelection() const override;
};

} // namespace quandrelle
