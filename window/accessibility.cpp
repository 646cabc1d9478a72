// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility.hpp"

#include "form1.hpp"
#include "output_area.hpp"

#include "commands/commands.hpp"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

namespace quandrelle {

namespace {

// The object that announces summaries: a widget without size or picture.
constexpr auto kAnnouncement = QLatin1String("announcement");

// The limit's scroll bar reports the exponent it shows, 1 … 7, up = more.
// Qt's own scroll bar would report Qt's value, which runs the other way for
// this bar.
class AccessibleLimitBar final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleLimitBar(QScrollBar* bar) : QAccessibleWidget(bar, QAccessible::ScrollBar) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }
    [[nodiscard]] QString text(QAccessible::Text which) const override {
        if (which == QAccessible::Value) {
            return QString::number(exponent());
        }
        return QAccessibleWidget::text(which);
    }

    [[nodiscard]] QVariant currentValue() const override { return exponent(); }
    void setCurrentValue(const QVariant& value) override {
        bar()->setValue(Form1::limitBarMirror(*bar(), value.toInt()));
    }
    [[nodiscard]] QVariant maximumValue() const override { return bar()->maximum(); }
    [[nodiscard]] QVariant minimumValue() const override { return bar()->minimum(); }
    [[nodiscard]] QVariant minimumStepSize() const override { return bar()->singleStep(); }

private:
    [[nodiscard]] QScrollBar* bar() const { return static_cast<QScrollBar*>(widget()); }
    [[nodiscard]] int exponent() const { return Form1::limitBarMirror(*bar(), bar()->value()); }
};

// A screen reader may ask for the whole text of the output area, which a
// few long listings make hundreds of megabytes: more than the accessibility
// bus carries in one message, which would cut the program off from it for
// the rest of its run. This interface is Qt's own for the area, which it
// asks Qt for, with every answer passed on but text: at most
// kMostTextAnswered characters of it, from the start asked for.
constexpr int kMostTextAnswered = 1 << 22;
bool askingQt = false; // while the factory asks Qt for its own interface

class AccessibleOutputArea final : public QAccessibleInterface, public QAccessibleTextInterface {
public:
    explicit AccessibleOutputArea(QAccessibleInterface* qt) : qt_(qt) {}
    AccessibleOutputArea(const AccessibleOutputArea&) = delete;
    AccessibleOutputArea& operator=(const AccessibleOutputArea&) = delete;
    AccessibleOutputArea(AccessibleOutputArea&&) = delete;
    AccessibleOutputArea& operator=(AccessibleOutputArea&&) = delete;
    ~AccessibleOutputArea() override {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(qt_));
    }

    [[nodiscard]] bool isValid() const override { return qt_->isValid(); }
    [[nodiscard]] QObject* object() const override { return qt_->object(); }
    [[nodiscard]] QWindow* window() const override { return qt_->window(); }
    [[nodiscard]] QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        return qt_->relations(match);
    }
    [[nodiscard]] QAccessibleInterface* focusChild() const override { return qt_->focusChild(); }
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override {
        return qt_->childAt(x, y);
    }
    [[nodiscard]] QAccessibleInterface* parent() const override { return qt_->parent(); }
    [[nodiscard]] QAccessibleInterface* child(int index) const override {
        return qt_->child(index);
    }
    [[nodiscard]] int childCount() const override { return qt_->childCount(); }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
        return qt_->indexOfChild(child);
    }
    [[nodiscard]] QString text(QAccessible::Text which) const override {
        return qt_->text(which).left(kMostTextAnswered);
    }
    void setText(QAccessible::Text which, const QString& text) override {
        qt_->setText(which, text);
    }
    [[nodiscard]] QRect rect() const override { return qt_->rect(); }
    [[nodiscard]] QAccessible::Role role() const override { return qt_->role(); }
    [[nodiscard]] QAccessible::State state() const override { return qt_->state(); }
    [[nodiscard]] QColor foregroundColor() const override { return qt_->foregroundColor(); }
    [[nodiscard]] QColor backgroundColor() const override { return qt_->backgroundColor(); }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return qt_->interface_cast(type);
    }

    void selection(int index, int* start, int* end) const override {
        qtText()->selection(index, start, end);
    }
    [[nodiscard]] int selectionCount() const override { return qtText()->selectionCount(); }
    void addSelection(int start, int end) override { qtText()->addSelection(start, end); }
    void removeSelection(int index) override { qtText()->removeSelection(index); }
    void setSelection(int index, int start, int end) override {
        qtText()->setSelection(index, start, end);
    }
    [[nodiscard]] int cursorPosition() const override { return qtText()->cursorPosition(); }
    void setCursorPosition(int position) override { qtText()->setCursorPosition(position); }
    [[nodiscard]] QString text(int start, int end) const override {
        return qtText()->text(start, std::min(end, start + kMostTextAnswered));
    }
    [[nodiscard]] QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary,
                                           int* start, int* end) const override {
        return qtText()->textBeforeOffset(offset, boundary, start, end);
    }
    [[nodiscard]] QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary,
                                          int* start, int* end) const override {
        return qtText()->textAfterOffset(offset, boundary, start, end);
    }
    [[nodiscard]] QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary,
                                       int* start, int* end) const override {
        return qtText()->textAtOffset(offset, boundary, start, end);
    }
    [[nodiscard]] int characterCount() const override { return qtText()->characterCount(); }
    [[nodiscard]] QRect characterRect(int offset) const override {
        return qtText()->characterRect(offset);
    }
    [[nodiscard]] int offsetAtPoint(const QPoint& point) const override {
        return qtText()->offsetAtPoint(point);
    }
    void scrollToSubstring(int start, int end) override { qtText()->scrollToSubstring(start, end); }
    [[nodiscard]] QString attributes(int offset, int* start, int* end) const override {
        return qtText()->attributes(offset, start, end);
    }

private:
    [[nodiscard]] QAccessibleTextInterface* qtText() const { return qt_->textInterface(); }

    QAccessibleInterface* qt_;
};

// Qt presents a top-level widget that is neither a main window nor a dialog
// as a plain client area; this window is the program's frame. Its accessible
// name is then its caption.
QAccessibleInterface* accessibleControl(const QString& className, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    if (className == QLatin1String(Form1::staticMetaObject.className())) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    if (qobject_cast<OutputArea*>(object) != nullptr && !askingQt) {
        // Qt's own interface, made by its factory for the class it derives
        // from while this one steps aside.
        askingQt = true;
        QAccessibleInterface* qt = QAccessible::queryAccessibleInterface(object);
        askingQt = false;
        if (qt == nullptr || qt->textInterface() == nullptr) {
            return nullptr;
        }
        return new AccessibleOutputArea(qt);
    }
    const auto* window = qobject_cast<const Form1*>(object->parent());
    if (window != nullptr && object == window->controls().VScroll1) {
        return new AccessibleLimitBar(window->controls().VScroll1);
    }
    if (window != nullptr && object->objectName() == kAnnouncement) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    }
    return nullptr;
}

// The widget whose events are held back, if any.
const QWidget* quiet = nullptr;
// The handler that was installed before filterEvents, which gets every event
// that is not dropped.
QAccessible::UpdateHandler replaced = nullptr;

void passOn(QAccessibleEvent* event) {
    if (replaced != nullptr) {
        replaced(event);
        return;
    }
    // Qt hands an event to the platform's screen-reader bridge only when no
    // handler is installed; this one steps aside for the moment.
    QAccessible::UpdateHandler self = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(self);
}

void filterEvents(QAccessibleEvent* event) {
    if (quiet != nullptr) {
        const QObject* source = event->object();
        if (source == nullptr && event->accessibleInterface() != nullptr) {
            source = event->accessibleInterface()->object();
        }
        for (; source != nullptr; source = source->parent()) {
            if (source == quiet) {
                return; // dropped: the burst is announced once it ends
            }
        }
    }
    passOn(event);
}

} // namespace

void prepareAccessibility() {
    QAccessible::installFactory(accessibleControl);
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(filterEvents);
    if (previous != filterEvents) {
        replaced = previous;
    }
}

QuietForScreenReaders::QuietForScreenReaders(const QWidget* widget) : previous_(quiet) {
    quiet = widget;
}

QuietForScreenReaders::~QuietForScreenReaders() {
    quiet = previous_;
}

void announceNewText(QPlainTextEdit* area, int position, const QString& text) {
    if (!QAccessible::isActive()) {
        return;
    }
    if (!text.isEmpty()) {
        QAccessibleTextInsertEvent inserted(area, position, text);
        QAccessible::updateAccessibility(&inserted);
    }
    QAccessibleTextCursorEvent caret(area, area->textCursor().position());
    QAccessible::updateAccessibility(&caret);
    QAccessibleValueChangeEvent view(area->verticalScrollBar(), area->verticalScrollBar()->value());
    QAccessible::updateAccessibility(&view);
}

void announce(Form1& window, const QString& summary) {
    if (!QAccessible::isActive()) {
        return;
    }
#if defined(Q_OS_WIN)
    // Qt's UI Automation bridge raises a notification for a value change
    // whose value is text, with the text to be spoken: Narrator and NVDA
    // speak it wherever the focus is.
    QAccessibleValueChangeEvent said(&window, summary);
    QAccessible::updateAccessibility(&said);
#elif QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Qt 6.8 says it in the words of the platform: an announcement, which a
    // screen reader speaks after what it is saying, as said.
    QAccessibleAnnouncementEvent said(&window, summary);
    QAccessible::updateAccessibility(&said);
#else
    auto* announcement = window.findChild<QWidget*>(kAnnouncement, Qt::FindDirectChildrenOnly);
    if (announcement == nullptr) {
        announcement = new QWidget(&window);
        announcement->setObjectName(kAnnouncement);
        announcement->setGeometry(0, 0, 0, 0);
    }
    announcement->hide();
    announcement->setAccessibleName(summary);
    announcement->show();
#endif
}

void makeAccessible(Form1& window) {
    const Form1Controls& ui = window.controls();
    for (std::size_t index = 0; index < 2; ++index) {
        const QString step =
            index == 0 ? QStringLiteral(" erhöhen") : QStringLiteral(" verringern");
        ui.Command4.at(index)->setAccessibleName(QStringLiteral("k1") + step);
        ui.Command5.at(index)->setAccessibleName(QStringLiteral("k2") + step);
    }
    ui.Text1->setAccessibleName(QStringLiteral("Zahl n"));
    ui.txtGrenze->setAccessibleName(QStringLiteral("Suchgrenze"));
    ui.txtK1->setAccessibleName(QStringLiteral("Koeffizient k1"));
    ui.txtK2->setAccessibleName(QStringLiteral("Koeffizient k2"));
    ui.txtHilfe->setAccessibleName(QStringLiteral("Hilfezeile"));
    ui.txtAusgabe->setAccessibleName(QStringLiteral("Ausgabe"));
    ui.txtAusgabe->verticalScrollBar()->setAccessibleName(QStringLiteral("Bildlauf der Ausgabe"));
    ui.VScroll1->setAccessibleName(QStringLiteral("Exponent der Suchgrenze"));

    // What a screen reader says of a control: its help text is its
    // description, and for the five command buttons, which show no words,
    // also its name. The search button's text names the limit, so both
    // follow the limit's text.
    const auto describe = [&window] {
        const Form1Controls& controls = window.controls();
        const std::string limit = controls.txtGrenze->text().toStdString();
        for (QWidget* widget : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const Control* control = window.controlOf(widget);
            const std::optional<std::string> help =
                control != nullptr ? helpText(*control, limit) : std::nullopt;
            if (help) {
                widget->setAccessibleDescription(QString::fromStdString(*help));
            }
        }
        for (QPushButton* button : {controls.Command1, controls.Command6, controls.Command3,
                                    controls.Command7, controls.Command2}) {
            button->setAccessibleName(button->accessibleDescription());
        }
    };
    QObject::connect(ui.txtGrenze, &QLineEdit::textChanged, &window, describe);
    describe();
}

} // namespace quandrelle
