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

bool KeptRun::Ran(const QString& strFile, const QByteArray& fileSha256) const
{
    return IsRun() && !fileSha256.isEmpty() && m_fileSha256 == fileSha256 && m_strSettingFile == strFile;
}

int KeptRun::StepsDone() const
{
    return int(std::count_if(m_steps.begin(), m_steps.end(), [](const Step& step) { return step.bDone; }));
}

QString KeptRun::Outcome() const
{
    if (!IsRun())
        return QStringLiteral("not a run journal");
    if (m_bLive)
        return QStringLiteral("running");
    if (!m_bEnded)
        return QStringLiteral("unfinished");
    if (m_strCause.isEmpty() || m_strCause == kCauseClosed)
        return m_strHow;
    return QStringLiteral("%1 (%2)").arg(m_strHow, m_strCause);
}

void KeptRun::ApplyTo(CKestrixDoc& doc) const
{
    const size_t nCount = std::min(doc.m_listExecData.size(), m_steps.size());
    for (size_t i = 0; i < nCount; ++i) {
        doc.m_listExecData[i].m_nResult = m_steps[i].nResult;
        doc.m_listExecData[i].m_strComment = m_steps[i].strComment;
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
    const bool bRead = loaded.Ok() || loaded.m_nCode == CDocFileResult::DOC_OTHER_MACHINE;
    if (!IsRun() || !bRead || !doc.MakeExecList() || doc.m_listExecData.size() != size_t(m_nStepCount)) {
        strError = QStringLiteral("The journal %1 holds no readable setting.").arg(Name());
        return std::nullopt;
    }
    doc.m_strFilePath = m_strSettingFile;
    ApplyTo(doc);
    return doc;
}
