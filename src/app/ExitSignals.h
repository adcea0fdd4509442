#pragma once
// SIGTERM, SIGINT and SIGHUP (a logout, `kill`, Ctrl+C) end the program the normal way. The
// signal handler only writes a byte to a socket pair; the event loop reads it and emits
// exitRequested, so all the work happens outside the handler.
#include <QObject>

class QSocketNotifier;

namespace talvora {

class ExitSignals : public QObject {
    Q_OBJECT
public:
    explicit ExitSignals(QObject* parent = nullptr);
    ~ExitSignals() override;

signals:
    void exitRequested(int signal);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace talvora
