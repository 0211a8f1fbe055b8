/*
 * Builds the events that a run or a test plan tells: each function returns a name, a line of text
 * for people and a JSON object for programs, made from the same arguments. Nothing is kept between
 * calls and nothing is printed here, so the order of the events is the caller's business. Indexes
 * that count from 0 inside the program are raised by one for both forms. In the fields, null
 * stands for a value that does not exist. Help() describes the names and fields by hand and has to
 * change together with them.
 */
#include "app/cli/RunEvent.h"

#include "app/TerminationSignals.h"
#include "data/CExecData.h"
#include "data/ItemText.h"
#include "data/MachineType.h"
#include "records/EutObservation.h"
#include "report/CReportResult.h"

namespace {

// Messages keep their line breaks in the fields; the line shows them as " / ".
QString OneLine(QString strText)
{
    // Takes a copy, because replace changes the string in place. "a\nb" becomes "a / b", which
    // keeps an event on one line for whoever reads the text line by line.
    return strText.replace(u'\n', QLatin1String(" / "));
}

// The index counts from 0 and the text from 1: index 1 of 5 gives "Step 2 of 5".
QString StepOf(int nIndex, int nCount)
{
    return QStringLiteral("Step %1 of %2").arg(nIndex + 1).arg(nCount);
}

// The two fields that the step events have in common. Callers add their own to the object
// returned, so the names "step" and "steps" are set in one place for them.
QJsonObject StepFields(int nIndex, int nCount)
{
    return {{"step", nIndex + 1}, {"steps", nCount}};
}

// 3725 s as 1:02:05.
QString Clock(qint64 nSeconds)
{
    // Worked for 3725: 3725 / 3600 is 1, the remaining 125 s hold 2 whole minutes, and 3725 % 60
    // is 5. Minutes and seconds are padded to two digits; hours are not and go on past 24.
    return QStringLiteral("%1:%2:%3")
        .arg(nSeconds / 3600)
        .arg(nSeconds % 3600 / 60, 2, 10, QLatin1Char('0'))
        .arg(nSeconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// nFrom is shown as it is given, without the added one that step indexes get elsewhere, so the
// caller must pass it counted from 1. The format number goes with this event so that a reader
// knows from the start how to take the rest.
RunEvent RunEvent::Setting(const QString& strPath, int nSteps, int nFrom)
{
    const QString strSteps = nSteps == 1 ? QStringLiteral("1 step") : QStringLiteral("%1 steps").arg(nSteps);
    return {"setting", QStringLiteral("Setting: %1, %2, from step %3").arg(strPath, strSteps).arg(nFrom),
            {{"format", kFormat}, {"file", strPath}, {"steps", nSteps}, {"from", nFrom}}};
}

RunEvent RunEvent::InstrumentFound(int nPort, const QString& strDevice, int nMachineType)
{
    const QString strModel = MachineType::DisplayName(nMachineType);
    return {"instrument", QStringLiteral("Instrument: %1 on port %2 (%3)").arg(strModel).arg(nPort).arg(strDevice),
            {{"port", nPort}, {"device", strDevice}, {"model", strModel}, {"machineType", nMachineType}}};
}

// The text has its line breaks replaced, while the "text" field keeps the message as it was.
// Question does the same.
RunEvent RunEvent::Message(const QString& strText)
{
    return {"message", QStringLiteral("Message: ") + OneLine(strText), {{"text", strText}}};
}

RunEvent RunEvent::Question(const QString& strText)
{
    return {"question", QStringLiteral("Question: ") + OneLine(strText), {{"text", strText}}};
}

// The line says only yes or no, as the question stands in an event before it. The field repeats
// the question's text, so a program can match the two without remembering the last one.
RunEvent RunEvent::Answer(const QString& strText, bool bConfirmed)
{
    return {"answer", QStringLiteral("Answer: ") + (bConfirmed ? "yes" : "no"),
            {{"text", strText}, {"confirmed", bConfirmed}}};
}

// Three cases. Kept gives the run's name; not kept with an empty strRun means that no journal was
// started; not kept with a name means that one was started but is incomplete. Only the last two
// show the message in the line, but the field carries it in each case, or null when it is empty.
RunEvent RunEvent::Journal(const QString& strRun, bool bKept, const QString& strMessage)
{
    QString strText = QStringLiteral("Journal: ") + strRun;
    if (!bKept)
        strText = (strRun.isEmpty() ? QStringLiteral("Journal not kept: ") : QStringLiteral("Journal incomplete: "))
                  + OneLine(strMessage);
    return {"journal", strText,
            {{"run", strRun.isEmpty() ? QJsonValue() : QJsonValue(strRun)},
             {"kept", bKept},
             {"message", strMessage.isEmpty() ? QJsonValue() : QJsonValue(strMessage)}}};
}

// nDone is a count and is shown as it is, while nResume is an index from 0. With nDone 3, nCount 5
// and nResume 3 the line says 3 of 5 steps done, going on from step 4.
RunEvent RunEvent::Restored(const QString& strRun, int nDone, int nCount, int nResume)
{
    return {"restored",
            QStringLiteral("Restored: %1, %2 of %3 steps done, going on from step %4")
                .arg(strRun)
                .arg(nDone)
                .arg(nCount)
                .arg(nResume + 1),
            {{"run", strRun}, {"done", nDone}, {"steps", nCount}, {"resume", nResume + 1}}};
}

RunEvent RunEvent::Eut(const EutObservation& observation, const QString& strEvent)
{
    // Takes what follows the first dash: "eut-opened" has it at 3, so mid(4) gives "opened".
    // Without a dash indexOf gives -1 and mid(0) returns the whole text.
    const QString strWhat = strEvent.mid(strEvent.indexOf(u'-') + 1); // "opened", "described", ...
    QString strText = QStringLiteral("EUT: step %1 at %2 s, %3 %4")
                          .arg(observation.nStep + 1)
                          .arg(observation.dAtSeconds, 0, 'f', 1)
                          .arg(observation.strSource, strWhat);
    // Added after the formatting above is done, so a percent sign in the observation's text is not
    // taken for a place to fill.
    if (!observation.strText.isEmpty())
        strText += QStringLiteral(": ") + OneLine(observation.strText);
    // Tests whether there is a duration, not its value: an observation of 0 s still shows "(0.0
    // s)", and one that is still open shows nothing and has null in the field. The line rounds to
    // one decimal place, the field does not.
    if (observation.durationSeconds)
        strText += QStringLiteral(" (%1 s)").arg(*observation.durationSeconds, 0, 'f', 1);
    const QJsonValue duration = observation.durationSeconds ? QJsonValue(*observation.durationSeconds) : QJsonValue();
    return {"eut", strText,
            {{"what", strWhat}, {"id", observation.nId}, {"step", observation.nStep + 1}, {"at", observation.dAtSeconds},
             {"source", observation.strSource}, {"text", observation.strText}, {"duration", duration},
             {"reset", observation.bReset}}};
}

RunEvent RunEvent::Line(bool bOn)
{
    return {"line", QStringLiteral("EUT line: ") + (bOn ? "on" : "off"), {{"on", bOn}}};
}

RunEvent RunEvent::StepStarted(const CExecData& step, int nIndex, int nCount)
{
    const QString strAngle = step.GetItemText(ITEM_ANGLE);
    // Only an angle text that reads as a whole number becomes a number. For any other text toInt
    // gives 0, which could not be told from a real angle of 0, so the field is null then and the
    // line shows the text itself.
    bool bSynchronised = false;
    const int nAngle = strAngle.toInt(&bSynchronised);
    QJsonObject fields = StepFields(nIndex, nCount);
    fields.insert("voltage", step.m_lVolt);
    fields.insert("polarity", step.GetItemText(ITEM_POLARITY));
    fields.insert("angle", bSynchronised ? QJsonValue(nAngle) : QJsonValue());
    fields.insert("testTime", step.m_lTestTime);
    return {"step-started",
            QStringLiteral("%1 started: %2 V, polarity %3, angle %4")
                .arg(StepOf(nIndex, nCount), step.GetItemText(ITEM_VOLTAGE), step.GetItemText(ITEM_POLARITY), strAngle),
            fields};
}

// The line shows both times as clock times, the fields as plain seconds, so a program need not
// take the clock text apart.
RunEvent RunEvent::Timer(int nIndex, int nCount, int nSeconds, qint64 nRemaining)
{
    QJsonObject fields = StepFields(nIndex, nCount);
    fields.insert("seconds", nSeconds);
    fields.insert("remaining", nRemaining);
    return {"timer",
            QStringLiteral("%1: timer %2, remaining %3").arg(StepOf(nIndex, nCount), Clock(nSeconds), Clock(nRemaining)),
            fields};
}

RunEvent RunEvent::Paused(int nIndex, int nCount, bool bPaused)
{
    // The one word serves as the event's name and as the end of the line, as in "Step 2 of 5
    // paused", so the two cannot differ.
    const char* name = bPaused ? "paused" : "resumed";
    return {name, StepOf(nIndex, nCount) + u' ' + QLatin1String(name), StepFields(nIndex, nCount)};
}

// The line grows with what is known: "Step 1 of 3 ended: PASS", then the observed class in
// brackets, then the reason. The error text is shown only behind a reason, whereas its field is
// filled whenever there is one.
RunEvent RunEvent::StepEnded(const CExecData& step, int nIndex, int nCount, PerformanceCriteria::Observed nObserved,
                             const QString& strReason, const QString& strError)
{
    const QString strResult = step.GetItemText(ITEM_RESULT);
    QJsonObject fields = StepFields(nIndex, nCount);
    fields.insert("result", strResult);
    fields.insert("reason", strReason.isEmpty() ? QJsonValue() : QJsonValue(strReason));
    fields.insert("error", strError.isEmpty() ? QJsonValue() : QJsonValue(strError));
    QString strText = QStringLiteral("%1 ended: %2").arg(StepOf(nIndex, nCount), strResult);
    // Without an observation the "observed" field is left out altogether, unlike "reason" and
    // "error", which are then present as null.
    if (nObserved != PerformanceCriteria::Observed::None) {
        fields.insert("observed", PerformanceCriteria::Text(nObserved));
        strText += QStringLiteral(" (observed %1)").arg(PerformanceCriteria::Text(nObserved));
    }
    if (!strReason.isEmpty())
        strText += QStringLiteral(" (%1)").arg(strError.isEmpty() ? strReason : strReason + ": " + OneLine(strError));
    return {"step-ended", strText, fields};
}

RunEvent RunEvent::Signal(int nSignal)
{
    const QString strName = TerminationSignals::Name(nSignal);
    return {"signal", QStringLiteral("Signal %1: stopping the test").arg(strName), {{"signal", strName}}};
}

RunEvent RunEvent::RunEnded(const QString& strHow)
{
    return {"run-ended", QStringLiteral("Run ended: ") + strHow, {{"how", strHow}}};
}

// Also used for the report document of a plan run. A result that was not saved goes to
// ReportNotWritten, so both outcomes have the event name "report" and differ in "written". A saved
// report can still carry a message, which then follows the path in brackets.
RunEvent RunEvent::Report(const CReportResult& result)
{
    const QString strMessage = result.Message();
    if (!result.Saved())
        return ReportNotWritten(strMessage);
    QString strText = QStringLiteral("Report: ") + result.m_strPath;
    if (!strMessage.isEmpty())
        strText += QLatin1String(" (") + OneLine(strMessage) + u')';
    return {"report", strText, {{"written", true}, {"path", result.m_strPath}, {"message", strMessage}}};
}

// Can also be called directly, when there is no CReportResult to tell the failure from. The path
// is null, so a program cannot take it for a file that exists.
RunEvent RunEvent::ReportNotWritten(const QString& strMessage)
{
    return {"report", QStringLiteral("Report not written: ") + OneLine(strMessage),
            {{"written", false}, {"path", QJsonValue()}, {"message", strMessage}}};
}

RunEvent RunEvent::Port(int nIndex, int nCount, const QString& strName, const QString& strCoupling)
{
    // The numbers are filled in first and the two texts together in a single call, so a "%1"
    // within a port's name stays as it is. PortSkipped and PortEnded do the same.
    return {"port", QStringLiteral("Port %1 of %2: %3 (%4)").arg(nIndex + 1).arg(nCount).arg(strName, strCoupling),
            {{"port", nIndex + 1}, {"ports", nCount}, {"name", strName}, {"coupling", strCoupling}}};
}

RunEvent RunEvent::PortSkipped(int nIndex, int nCount, const QString& strName, const QString& strReason)
{
    return {"port-skipped",
            QStringLiteral("Port %1 of %2 skipped: %3 (%4)").arg(nIndex + 1).arg(nCount).arg(strName, strReason),
            {{"port", nIndex + 1}, {"ports", nCount}, {"name", strName}, {"reason", strReason}}};
}

RunEvent RunEvent::PortEnded(int nIndex, int nCount, const QString& strName, const QString& strHow)
{
    return {"port-ended",
            QStringLiteral("Port %1 of %2 ended: %3 (%4)").arg(nIndex + 1).arg(nCount).arg(strName, strHow),
            {{"port", nIndex + 1}, {"ports", nCount}, {"name", strName}, {"how", strHow}}};
}

RunEvent RunEvent::PlanEnded(const QString& strHow, const QString& strJournal)
{
    return {"plan-ended", QStringLiteral("Plan ended: %1 (journal %2)").arg(strHow, strJournal),
            {{"how", strHow}, {"journal", strJournal}}};
}

// The first line of each entry begins with the event's name as the functions above spell it. The
// text passes through arg() for the format number, so a percent sign followed by a digit anywhere
// else in it would be taken as a place to fill.
QString RunEvent::Help()
{
    return QStringLiteral(
        "Events:\n"
        "  One a line on standard output, as it happens; with --json one JSON object a\n"
        "  line, each with \"event\" (the name) and \"time\" (ISO 8601, milliseconds and\n"
        "  UTC offset), and the fields below. A stream that begins with \"setting\" ends\n"
        "  with \"run-ended\", which only \"report\" may follow.\n"
        "  setting       the file is open, always first: format (%1, the version of\n"
        "                these events), file, steps, from\n"
        "  instrument    the instrument answered: port, device, model, machineType\n"
        "  question      a question is asked, before its answer: text\n"
        "  answer        the question was answered: text, confirmed\n"
        "  restored      the run goes on from an unfinished one: run, done, steps,\n"
        "                resume\n"
        "  journal       the run's journal was started, not kept, or lost a record:\n"
        "                run (null when there is none), kept, message\n"
        "  line          --line-on switched the EUT line on: on\n"
        "  eut           something seen on the EUT was opened, described, closed or\n"
        "                marked as needing a reset: what (opened, described, closed or\n"
        "                reset), id, step, at (s into the step), source (operator or\n"
        "                the monitor), text, duration (s, null while open), reset\n"
        "  step-started  a step was started: step, steps, voltage, polarity, angle\n"
        "                (null when not synchronised), testTime\n"
        "  timer         the instrument's test timer moved: step, steps, seconds,\n"
        "                remaining\n"
        "  paused        the test was paused: step, steps\n"
        "  resumed       the test was resumed: step, steps\n"
        "  step-ended    a started step ended: step, steps, result (\"PASS\", \"FAIL\"\n"
        "                or \"------\"), observed (its class, when something was\n"
        "                observed), reason (null when it ended normally, else\n"
        "                stopped, instrument-error, communication-lost or\n"
        "                step-not-loaded), error (the instrument's text of an\n"
        "                instrument-error, else null)\n"
        "  message       the run shows a message: text\n"
        "  signal        SIGINT, SIGTERM or SIGHUP arrived: signal\n"
        "  run-ended     the run is over: how (completed, stopped, declined,\n"
        "                instrument-error, communication-lost, step-not-loaded,\n"
        "                no-instrument or refused)\n"
        "  report        the report was written or not: written, path, message\n"
        "\n"
        "A test plan (.ksp) runs its ports in order, each a run of the events above\n"
        "(\"report\" comes once, after the last), framed by:\n"
        "  port          a port begins, before the question to connect its coupling:\n"
        "                port, ports, name, coupling (clamp or cdn: and the lines)\n"
        "  port-skipped  a port is skipped (--skip): port, ports, name, reason\n"
        "  port-ended    a port's run ended: port, ports, name, how (as run-ended\n"
        "                tells it)\n"
        "  plan-ended    the plan run is over: how (completed, stopped, or stopped at\n"
        "                port N), journal\n"
        "\n"
        "Exit status 0 when the run completed with its whole record: every step it ran\n"
        "(from --from on) passed. 15 when it completed but a step (or a plan's port)\n"
        "failed. 13 when its journal could not be started or lost a record.\n")
        .arg(kFormat);
}
