/*
 * Decides whether a run that was cut short goes on. Ask looks for an unfinished run of the
 * document's file and puts the question; AtTest first takes a run already accepted and falls back
 * to Ask.
 */
#include "exec/RestoreOffer.h"

#include "data/CKestrixDoc.h"
#include "records/JournalFolder.h"
#include "ui/MessageService.h"

std::optional<KeptRun> RestoreOffer::Ask(const CKestrixDoc& doc, JournalFolder& journals)
{
    if (doc.m_strFilePath.isEmpty() || !journals.HasUnfinished(doc.m_strFilePath))
        return std::nullopt;
    // The check above goes by the path alone; this one also needs the file's hash to match, so an
    // edited file gets no offer.
    std::optional<KeptRun> run = journals.FindUnfinished(doc.m_strFilePath, doc.FileSha256());
    // The run's steps are those "Test..." makes from the setting.
    if (!run || run->m_nStepCount != doc.m_Setting.GetExecCount())
        return std::nullopt;
    if (MessageService::Show(run->RestoreQuestion(), MessageService::YesNo) == MessageService::AnswerYes)
        return run;
    // Both a No and a failure to set the run aside end without a restore.
    QString strError;
    if (!journals.SetAside(*run, QStringLiteral("not restored"), strError))
        MessageService::Show(QStringLiteral("The unfinished run %1 could not be set aside: %2\n"
                                            "It will be offered again.")
                                 .arg(run->Name(), strError));
    return std::nullopt;
}

std::optional<KeptRun> RestoreOffer::AtTest(const CKestrixDoc& doc, JournalFolder& journals)
{
    if (journals.HasRestore(doc.m_strFilePath)) {
        if (std::optional<KeptRun> kept = journals.TakeRestore(doc.m_strFilePath, doc.FileSha256()))
            return kept;
    }
    return Ask(doc, journals);
}
