/*
 * Turns the fields filled in from a run's journal into answers: whether it can be gone on from,
 * how it ended, what to ask the operator, and the document it ran. Outcome and TestEnding share
 * one ranking of states, and MakeDocument loads the kept setting, builds its steps and lets
 * ApplyTo lay the recorded judgements over them. Nothing here changes the run or its journal.
 */
#include "records/KeptRun.h"

#include "data/CKestrixDoc.h"
#include "records/JournalRecords.h"
#include "records/JournalWriter.h"

#include <QBuffer>
#include <QFileInfo>
#include <algorithm>

using namespace JournalRecords;

QString KeptRun::Name() const
{
    const QString strName = QFileInfo(m_strPath).fileName();
    return strName.endsWith(JournalWriter::kSuffix) ? strName.chopped(JournalWriter::kSuffix.size()) : strName;
}

// An empty hash never matches, so a run whose setting belonged to no file is not taken for a run
// of one.
bool KeptRun::Ran(const QString& strFile, const QByteArray& fileSha256) const
{
    return IsRun() && !fileSha256.isEmpty() && m_fileSha256 == fileSha256 && m_strSettingFile == strFile;
}

bool KeptRun::IsUnfinished() const
{
    return IsRun() && !m_bEnded && !m_bLive && !m_bIncomplete && !LastTestCompleted();
}

// A test started after a completed one makes this false again until it ends, since
// m_strLastOutcome still holds the earlier outcome.
bool KeptRun::LastTestCompleted() const
{
    return m_strLastOutcome == kHowCompleted && !m_bTestUnderWay;
}

namespace {

QString Ending(const KeptRun& run)
{
    // The order ranks the states: missing records outweigh a recorded end, and a recorded end
    // outweighs whoever holds the journal now.
    if (run.m_bIncomplete)
        return kHowIncomplete;
    // The cause is told only when it adds something; an ordinary close or an empty cause leaves
    // the ending bare.
    if (run.m_bEnded)
        return run.m_strCause.isEmpty() || run.m_strCause == kCauseClosed
            ? run.m_strHow
            : QStringLiteral("%1 (%2)").arg(run.m_strHow, run.m_strCause);
    if (run.m_bLive)
        return QStringLiteral("running");
    if (run.IsHeld())
        return QStringLiteral("unfinished (held by process %1)").arg(run.m_nHolderPid);
    return run.IsUnfinished() ? QStringLiteral("unfinished") : QStringLiteral("completed (end not recorded)");
}

} // namespace

QString KeptRun::Outcome() const
{
    if (!IsRun())
        return QStringLiteral("not a run journal");
    QString strOutcome = Ending(*this);
    // One skipped record in a live run gives "running; damaged: 1 record unreadable".
    if (m_nSkipped != 0)
        strOutcome = QStringLiteral("%1; damaged: %2 %3 unreadable")
                         .arg(strOutcome)
                         .arg(m_nSkipped)
                         .arg(m_nSkipped == 1 ? QStringLiteral("record") : QStringLiteral("records"));
    if (m_audit.approval && m_audit.approval->bVoid)
        strOutcome += QStringLiteral("; ") + m_audit.ApprovalText();
    return strOutcome;
}

QString KeptRun::TestEnding() const
{
    // An incomplete record falls through to Ending even when an end was written, so the gap is
    // told instead of the recorded end.
    return m_bEnded && !m_bIncomplete ? m_strHow : Ending(*this);
}

QString KeptRun::SealText() const
{
    return m_chain.SealText();
}

QString KeptRun::RestoreQuestion() const
{
    const QString strHeld = IsHeld() ? QStringLiteral("\nIts journal is held by process %1; going on takes it over.")
                                           .arg(m_nHolderPid)
                                     : QString();
    // The resume step is a zero-based index, so index 4 is shown to the operator as step 5.
    return QStringLiteral("An unfinished test run of %1 was found: started %2, %3 of %4 steps done.%5\n"
                          "Do you want to restore its judgements and comments and go on from step %6?")
        .arg(QFileInfo(m_strSettingFile).fileName(),
             m_started.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")))
        .arg(StepsDone())
        .arg(m_nStepCount)
        .arg(strHeld)
        .arg(m_nResumeStep + 1);
}

void KeptRun::ApplyTo(CKestrixDoc& doc) const
{
    // The smaller count bounds both sides; a journal without a run has -1 steps and leaves the
    // document's steps untouched.
    const int nCount = std::min(int(doc.m_listExecData.size()), m_nStepCount);
    for (int i = 0; i < nCount; ++i) {
        // A step no record names is overwritten too, with the shared judgement and an empty
        // comment.
        const Step step = m_steps.At(i);
        doc.m_listExecData[size_t(i)].m_nResult = step.nResult;
        doc.m_listExecData[size_t(i)].m_strComment = step.strComment;
    }
    doc.m_nCurrentStep = m_nResumeStep;
}

std::optional<CKestrixDoc> KeptRun::MakeDocument(QString& strError) const
{
    QByteArray bytes = m_settingBytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CKestrixDoc doc;
    const CDocFileResult loaded = doc.LoadFile(buffer, 0);
    // A setting made for another machine still counts as read.
    const bool bRead = loaded.Ok() || loaded.m_nCode == CDocFileResult::DOC_OTHER_MACHINE;
    // The order matters: IsRun rules out a step count of -1 before the cast to size_t, and
    // MakeExecList must build the steps before they are counted.
    if (!IsRun() || !bRead || !doc.MakeExecList() || doc.m_listExecData.size() != size_t(m_nStepCount)) {
        strError = QStringLiteral("The journal %1 holds no readable setting.").arg(Name());
        return std::nullopt;
    }
    doc.m_strFilePath = m_strSettingFile;
    ApplyTo(doc);
    return doc;
}

QString KeptRun::PhotoProblem() const
{
    // Stops at the first photo with a problem; later ones are not looked at.
    for (const SetUpPhoto& photo : m_audit.photos) {
        if (QString strProblem = photo.Problem(SetUpPhoto::FolderOf(m_strPath)); !strProblem.isEmpty())
            return strProblem;
    }
    return {};
}
