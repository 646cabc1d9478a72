// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyboard.hpp"

#include "form1.hpp"

#include "commands/controls.hpp"

#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>

namespace quandrelle {

namespace {

class EnterClicksButtons final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button == nullptr || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)) {
            return false;
        }
        // A held key repeats its press; only the first one clicks. An X
        // server repeats a key as a release and a press at the same moment,
        // which Qt tells from a new press only when both have arrived in
        // time; the shared time stamp tells them apart always.
        if (event->type() == QEvent::KeyRelease) {
            lastRelease_ = key->timestamp();
            return true;
        }
        const bool repeated =
            key->isAutoRepeat() || (lastRelease_ != 0 && key->timestamp() == lastRelease_);
        if (!repeated) {
            button->click();
        }
        return true;
    }

private:
    quint64 lastRelease_ = 0; // when Enter was last released on a button
};

} // namespace

void handleKeyboard(Form1& window) {
    auto* enter = new EnterClicksButtons(&window);
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        button->installEventFilter(enter);
    }
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), &window);
    QObject::connect(quit, &QShortcut::activated, &window, [&window] {
        window.dispatch({EventKind::Click, Control::Command7, 0});
    });
}

} // namespace quandrelle
