#pragma once

#include <QObject>
#include <optional>

class QSocketNotifier;

// Turns SIGINT, SIGTERM and SIGHUP into a signal on the event loop, so the
// program can stop the instrument and record how the run ended before it
// goes. A signal that the process inherited as ignored (nohup, a job in the
// background) stays ignored. Only one may exist at a time.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    // Catches the signals from now on until the process ends, first thing in
    // main: until a TerminationSignals exists, one of them ends the process
    // at once with earlyExit, or else 128 plus its number (nothing is under
    // way yet); once the last one is gone (the program is ending), they are
    // let go by, so that the end is never cut short. Without it, a
    // TerminationSignals catches them only while it exists. Why they cannot
    // be caught (no descriptor left for the handler), empty when they are.
    static QString Install(std::optional<int> earlyExit);

    explicit TerminationSignals(QObject* pParent = nullptr);
    ~TerminationSignals() override;

    // "SIGTERM", "SIGINT", "SIGHUP".
    static QString Name(int nSignal);

signals:
    void Received(int nSignal);

private:
    void OnReadable();

    QSocketNotifier* m_pNotifier = nullptr;
};
