/*
 * Builds the outcome of a report and words it for the operator. Message picks its sentences by the
 * code and puts the notes gathered by AddNote after them.
 */
#include "report/CReportResult.h"

#include "data/Sentence.h"

#include <QDir>

CReportResult CReportResult::NotCreated(const QString& strFolder, const QString& strReason)
{
    return CReportResult{REPORT_NOT_CREATED, {}, strFolder, strReason, {}};
}

CReportResult CReportResult::Cancelled(const QString& strFolder)
{
    return CReportResult{REPORT_CANCELLED, {}, strFolder, {}, {}};
}

void CReportResult::AddNote(const QString& strLine)
{
    // The first note gets no line break before it.
    m_strNote = m_strNote.isEmpty() ? strLine : m_strNote + u'\n' + strLine;
}

QString CReportResult::Message() const
{
    QStringList lines;
    if (m_nCode == REPORT_NOT_CREATED)
        lines << Sentence(QString("The report could not be saved in %1: %2").arg(QDir::toNativeSeparators(m_strFolder), m_strReason));
    if (m_nCode == REPORT_CANCELLED)
        lines << QString("The report was cancelled; nothing was saved in %1.").arg(QDir::toNativeSeparators(m_strFolder));
    if (m_nCode == REPORT_NOT_OPENED)
        lines << "No application could open the report." << "It was saved as " + QDir::toNativeSeparators(m_strPath);
    lines << m_strNote;
    // Drops an empty note, so a report that was saved with nothing to add gives an empty message.
    lines.removeAll(QString());
    return lines.join('\n');
}
