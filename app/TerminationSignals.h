#pragma once
// SIGTERM, SIGHUP and SIGINT reach the event loop instead of ending the
// editor at once: the handler only writes the signal's number into a pipe,
// and a QSocketNotifier on its other end calls the handler given here from
// the event loop, where the editor may write files and quit.

#include <QObject>

#include <functional>

class QSocketNotifier;

class TTerminationSignals : public QObject {
public:
    explicit TTerminationSignals(std::function<void(int signal)> handler, QObject* parent = nullptr);
    ~TTerminationSignals() override; // the signals end the process again

private:
    void Read();

    std::function<void(int)> handler_;
    QSocketNotifier* notifier_ = nullptr;
};
