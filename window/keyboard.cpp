// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyboard.hpp"

#include "form1.hpp"

#include "commands/controls.hpp"

#include <QHash>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>

namespace quandrelle {

namespace {

// Enter and the space bar (also with Shift) click a focused button when
// pressed, once however long the key is held. Qt and Windows click on the
// release of Space instead; but an X server repeats a held key as a release
// and a press, and a release cannot tell whether a repeated press follows,
// so a click on release would either click at every repetition or wait to
// see. The press clicks, as Enter's does.
class KeysClickButtons final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button == nullptr) {
            return false;
        }
        // Shift does not change what Space means. Pressed with another
        // modifier (Ctrl, say) Space is Qt's own: the button goes down, and
        // its release, whatever modifiers are left then, clicks and lifts it.
        const bool space = key->key() == Qt::Key_Space;
        if (space && event->type() == QEvent::KeyRelease && button->isDown()) {
            return false;
        }
        const Qt::KeyboardModifiers others =
            key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        const bool clicking = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                              (space && others == Qt::NoModifier);
        if (!clicking) {
            return false;
        }
        // A held key repeats its press; only the first one clicks. An X
        // server repeats a key as a release and a press with the same time
        // stamp, which Qt marks as a repetition only when the press has
        // arrived by the time it handles the release, and a loaded machine
        // may hand it over later. So a press with the time stamp of the
        // key's last release is a repetition too. The rule's limits: time
        // stamps count milliseconds, so a real release and press within the
        // same millisecond would count as one held key (no hand is that
        // fast); events without a time stamp (0) are never taken for one; and
        // the release may have happened on another button, to which the first
        // click moved the focus, which is still the same held key.
        if (event->type() == QEvent::KeyRelease) {
            lastRelease_[key->key()] = key->timestamp();
            return true;
        }
        const quint64 released = lastRelease_.value(key->key(), 0);
        const bool repeated =
            key->isAutoRepeat() || (released != 0 && key->timestamp() == released);
        if (!repeated) {
            button->click();
        }
        return true;
    }

private:
    QHash<int, quint64> lastRelease_; // when each key was last released on a button
};

} // namespace

void handleKeyboard(Form1& window) {
    auto* keys = new KeysClickButtons(&window);
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        button->installEventFilter(keys);
    }
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), &window);
    const auto endProgram = [&window] {
        window.dispatch({EventKind::Click, Control::Command7, 0});
    };
    QObject::connect(quit, &QShortcut::activated, &window, endProgram);
}

} // namespace quandrelle
