#pragma once
// Drives modal windows (QDialog::exec, QMessageBox, QFileDialog) from a test.
//
//   auto watch = testgui::WhenModal([&](QWidget* modal) { ...; dialog->accept(); });
//   CodeThatOpensTheModal();
//   EXPECT_TRUE(watch->Ran());
//
// A poll looks for a modal window that was not already active when the watch
// was armed (so an act may open a nested modal watched by a second watch) and
// calls the act once. If none appears within the timeout, the test fails. If
// the act leaves its modal open, or blocks in a modal it opened that no watch
// handles, the test fails and that modal is closed after the timeout, so a
// fault ends the wait instead of hanging.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace testgui {

// Closes a modal window as its Cancel or close box would.
inline void CloseModal(QWidget* modal)
{
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

// Answers a Qt file dialog with path, as typing it and pressing Open or Save
// would. (Typing key by key is unreliable offscreen.)
inline void AcceptFileDialog(QWidget* modal, const QString& path)
{
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog) {
        ADD_FAILURE() << "the modal window is a " << modal->metaObject()->className() << ", not a QFileDialog";
        CloseModal(modal);
        return;
    }
    // selectFile leaves the name field alone while that field has the focus.
    if (QWidget* focus = dialog->focusWidget())
        focus->clearFocus();
    dialog->selectFile(path);
    static_cast<QDialog*>(dialog)->accept();
}

class ModalWatch {
public:
    // required: whether it is a failure when no modal window appears.
    // pollMs: how often to look; long command walks use 0 (every pass of the
    // event loop) so that a modal costs no waiting.
    ModalWatch(std::function<void(QWidget*)> act, int timeoutMs, bool required = true, int pollMs = 10)
        : act_(std::move(act))
        , before_(QApplication::activeModalWidget())
        , timeoutMs_(timeoutMs)
        , required_(required)
    {
        Live().push_back(this);
        timer_.setInterval(pollMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        guard_.setInterval(10);
        QObject::connect(&guard_, &QTimer::timeout, [this] { Guard(); });
        elapsed_.start();
        timer_.start();
    }

    ~ModalWatch() { std::erase(Live(), this); }

    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

    // The act was called.
    bool Ran() const { return ran_; }
    // A timeout failed the test (no modal came, or one was left open).
    bool TimedOut() const { return timedOut_; }
    // Spins the event loop until the act has run and its modal has closed,
    // for modals opened without a blocking exec (QDialog::open, show).
    bool Wait() { return QTest::qWaitFor([this] { return !timer_.isActive(); }, timeoutMs_ + 1000) && ran_; }

private:
    static std::vector<ModalWatch*>& Live()
    {
        static std::vector<ModalWatch*> watches;
        return watches;
    }

    static bool Handled(const QWidget* modal)
    {
        return std::any_of(Live().begin(), Live().end(), [&](const ModalWatch* w) { return w->acted_ == modal; });
    }

    void Poll()
    {
        if (!ran_) {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != before_ && modal->isVisible()) {
                ran_ = true;
                acted_ = modal;
                elapsed_.restart();
                // The offscreen platform may show a modal before making it
                // the active window; focus and keys only work in that one.
                if (!modal->isActiveWindow()) {
                    modal->activateWindow();
                    QCoreApplication::processEvents();
                    if (!modal->isActiveWindow())
                        (void)QTest::qWaitForWindowActive(modal, 5000);
                }
                // This timer does not fire again until the act returns; the
                // guard covers a modal the act opens and nobody closes.
                guard_.start();
                act_(modal);
                guard_.stop();
            } else if (elapsed_.hasExpired(timeoutMs_)) {
                timer_.stop();
                if (required_) {
                    timedOut_ = true;
                    ADD_FAILURE() << "no modal window appeared within " << timeoutMs_ << " ms";
                }
                return;
            } else {
                return;
            }
        }
        if (!acted_ || !acted_->isVisible()) {
            timer_.stop();
            return;
        }
        if (elapsed_.hasExpired(timeoutMs_)) {
            timedOut_ = true;
            timer_.stop();
            ADD_FAILURE() << "modal window " << acted_->metaObject()->className() << " was still open "
                          << timeoutMs_ << " ms after the act; closing it";
            CloseModal(acted_);
        }
    }

    // Runs while the act is blocked: closes a modal opened inside it that no
    // watch handles (an unexpected error box, say).
    void Guard()
    {
        if (!elapsed_.hasExpired(timeoutMs_))
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || Handled(modal))
            return;
        timedOut_ = true;
        ADD_FAILURE() << "unexpected modal window " << modal->metaObject()->className() << " \""
                      << modal->windowTitle().toStdString() << "\" opened during the act; closing it";
        CloseModal(modal);
    }

    std::function<void(QWidget*)> act_;
    QPointer<QWidget> before_;
    QPointer<QWidget> acted_;
    QTimer timer_;
    QTimer guard_;
    QElapsedTimer elapsed_;
    int timeoutMs_;
    bool required_;
    bool ran_ = false;
    bool timedOut_ = false;
};

// Arms a watch that calls act(modal) once a new modal window is active.
template <class F>
[[nodiscard]] std::unique_ptr<ModalWatch> WhenModal(F&& act, int timeoutMs = 5000)
{
    return std::make_unique<ModalWatch>(std::function<void(QWidget*)>(std::forward<F>(act)), timeoutMs);
}

// The same for a modal window that may or may not come (an error box, say):
// none within the timeout is no failure; check Ran() to tell.
template <class F>
[[nodiscard]] std::unique_ptr<ModalWatch> MaybeWhenModal(F&& act, int timeoutMs = 1000)
{
    return std::make_unique<ModalWatch>(std::function<void(QWidget*)>(std::forward<F>(act)), timeoutMs, false);
}

// A dialog's control by its object name; a missing one fails the test.
template <class T = QWidget>
T* In(QWidget* dialog, const char* name)
{
    T* w = dialog->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}
inline void Press(QWidget* dialog, const char* button)
{
    QTest::mouseClick(In<QPushButton>(dialog, button), Qt::LeftButton);
}
inline void Type(QWidget* dialog, const char* edit, const QString& text) { In<QLineEdit>(dialog, edit)->setText(text); }

} // namespace testgui
