// journal_run_driver FILE JOURNAL_FOLDER POLL_MS: runs the steps of a setting
// file on the instrument of the port list as the program's run does, with a
// run journal and a run guard, and stops the run on SIGTERM or SIGINT. A
// stand-in for a command-line run, so tests can kill a run from outside.
// Prints "step-ended N" as steps end and exits when the run has ended.
#include "app/TerminationSignals.h"
#include "data/CKestrixDoc.h"
#include "exec/CRunSequencer.h"
#include "exec/CTestProperty.h"
#include "exec/JournalRecords.h"
#include "exec/JournalRecorder.h"
#include "exec/RunGuard.h"
#include "exec/RunOperator.h"
#include "link/CDiduzovIntl.h"
#include "link/LinkThread.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

constexpr int kStopped = 11;

// Says yes to everything, and prints what it is told.
class YesOperator : public RunOperator
{
public:
    bool Confirm(const QString& strText) override
    {
        Print(strText);
        return true;
    }
    void Tell(const QString& strText) override { Print(strText); }
    static void Print(const QString& strText)
    {
        std::printf("%s\n", qPrintable(QString(strText).replace('\n', ' ')));
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 5;
    CKestrixDoc doc;
    if (!doc.OpenFile(args[1], 0).Ok() && doc.m_listExecData.empty())
        return 4;
    doc.MakeExecList();
    CDiduzovIntl cntl;
    LinkThread link;
    if (!link.Run([&cntl] { return cntl.SearchInstrument(); }))
        return 8;

    YesOperator user;
    CTestProperty header;
    header.m_strOperator = QStringLiteral("driver");
    const int nPollMs = args[3].toInt();
    CRunSequencer sequencer(doc, cntl, link, user, {nPollMs, nPollMs, 500});
    JournalRecorder recorder(args[2], doc, header);
    if (!recorder.IsOpen())
        return 6;
    recorder.Follow(sequencer);
    RunGuard guard(sequencer, link, recorder);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::Received, [](int nSignal) {
        RunGuard::StopAll(TerminationSignals::Name(nSignal));
        QCoreApplication::exit(kStopped);
    });
    QObject::connect(&sequencer, &CRunSequencer::StepEnded,
                     [](int nIndex) { YesOperator::Print(QStringLiteral("step-ended %1").arg(nIndex + 1)); });
    QObject::connect(&sequencer, &CRunSequencer::RunEnded, [&recorder](CRunSequencer::RunEnd nHow) {
        recorder.End(JournalRecords::kCauseClosed);
        QCoreApplication::exit(nHow == CRunSequencer::RunEnd::Completed ? 0 : kStopped);
    });
    sequencer.Open();
    sequencer.OnStart();
    const int nExit = QCoreApplication::exec();
    link.Run([&cntl] {
        cntl.Close();
        return true;
    });
    return nExit;
}
