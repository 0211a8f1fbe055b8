/*
 * Builds the text for a result from its code, reason and note, dropping empty lines so that a
 * missing part leaves no gap.
 */
#include "exec/CReportResult.h"

#include <QDir>

QString CReportResult::Message() const
{
    QStringList lines;
    if (m_nCode == REPORT_NOT_CREATED)
        lines << "Not found MS-Excel." << m_strReason;
    if (m_nCode == REPORT_NOT_OPENED)
        lines << "No application could open the report." << "It was saved as " + QDir::toNativeSeparators(m_strPath);
    lines << m_strNote;
    lines.removeAll(QString());
    return lines.join('\n');
}
