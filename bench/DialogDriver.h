#pragma once
// Answers modal dialogs as soon as they are on screen. The tests' helper
// polls every 10 ms; this one reacts to the dialog's Show event and acts
// from the dialog's own event loop once it is exposed, so it adds only a
// few turns of the event loop.

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <deque>
#include <functional>

namespace bench {

class DialogDriver : public QObject {
public:
    using Act = std::function<void(QDialog*)>;

    static DialogDriver& Get()
    {
        static DialogDriver* driver = [] {
            auto* d = new DialogDriver(qApp);
            qApp->installEventFilter(d);
            return d;
        }();
        return *driver;
    }

    // Acts run in turn on the next modal dialogs to show.
    void Next(Act act) { acts_.push_back(std::move(act)); }

    // Resets and reports whether every act ran and closed its dialog.
    bool AllDone()
    {
        const bool ok = acts_.empty() && !failed_;
        acts_.clear();
        failed_ = false;
        return ok;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !acts_.empty()) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog && dialog->isWindow() && dialog->isModal()) {
                Act act = std::move(acts_.front());
                acts_.pop_front();
                ActWhenExposed(dialog, std::move(act), 0);
            }
        }
        return false;
    }

private:
    using QObject::QObject;

    void ActWhenExposed(QPointer<QDialog> dialog, Act act, int turns)
    {
        QTimer::singleShot(0, dialog, [this, dialog, act = std::move(act), turns]() mutable {
            if (!dialog)
                return;
            const QWindow* window = dialog->windowHandle();
            if ((!window || !window->isExposed()) && turns < 10000) {
                ActWhenExposed(dialog, std::move(act), turns + 1);
                return;
            }
            act(dialog);
            // An act that leaves its dialog open (a rejected entry, say)
            // must not hang the run.
            if (dialog && dialog->isVisible()) {
                failed_ = true;
                dialog->reject();
            }
        });
    }

    std::deque<Act> acts_;
    bool failed_ = false;
};

} // namespace bench
