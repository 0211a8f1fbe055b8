#include "data/CKestrixDoc.h"

#include "data/CKsxLabel.h"
#include "data/CKsxReader.h"
#include "data/CKsxWriter.h"
#include "data/LoadResult.h"
#include "data/SafeFile.h"
#include "data/Sha256.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <new>

namespace {

constexpr const char* kFileHeader = "Orvantec KESTRIX Data File";
constexpr const char* kFileVersion = "File Ver.1.0.0.0";

// The SHA-256 of the file's first nBytes; empty when they cannot be read.
QByteArray Sha256Of(QIODevice& file, qint64 nBytes)
{
    Sha256 hash;
    if (!file.seek(0))
        return {};
    QByteArray block(1 << 20, Qt::Uninitialized);
    while (nBytes > 0) {
        const qint64 nRead = file.read(block.data(), std::min<qint64>(nBytes, block.size()));
        if (nRead <= 0)
            return {};
        hash.Add(block.constData(), size_t(nRead));
        nBytes -= nRead;
    }
    const Sha256::Digest digest = hash.Result();
    return QByteArray(reinterpret_cast<const char*>(digest.data()), qsizetype(digest.size()));
}

// The smallest step group with its array label: empty 8-bit labels, the
// 21-character version text in 8-bit characters and twelve integers. A
// count that cannot fit at this size is refused before any step is read.
constexpr qint64 kMinStepBytes = 1 + (1 + 21) + 12 * (1 + 4);
// A step group as the program writes it, with the shortest array label.
constexpr qint64 kWrittenStepBytes = 516;

} // namespace

void CKestrixDoc::OnNewDocument(uint32_t ulMachineType, int32_t nHWVersion)
{
    m_Setting.m_ulMachineType = ulMachineType;
    m_Setting.m_nHWVersion = nHWVersion;
    m_Setting.SetDefault();
    MakeExecList();
}

bool CKestrixDoc::MakeExecList()
{
    m_nCurrentStep = 0;
    return m_Setting.MakeExecList(m_listExecData);
}

void CKestrixDoc::SetSetting(const CSettingData& setting)
{
    m_Setting = setting;
    m_bHoldsFile = false;
    MakeExecList();
}

CDocFileResult CKestrixDoc::OpenFile(const QString& strPath, uint32_t ulMachineType)
{
    *this = CKestrixDoc();
    QFile file;
    QString strError;
    if (!SafeFile::OpenForReading(file, strPath, strError))
        return CDocFileResult::OpenFailed(CDocFileResult::DOC_FILE_ERROR, strError);
    const CDocFileResult result = LoadFile(file, ulMachineType);
    if (result.Ok() || result.m_nCode == CDocFileResult::DOC_OTHER_MACHINE)
        NoteFile(strPath, m_nReadBytes);
    return result;
}

CDocFileResult CKestrixDoc::LoadFile(QIODevice& file, uint32_t ulMachineType)
{
    *this = CKestrixDoc();
    if (file.size() == 0)
        return {};
    try {
        CKsxReader reader(file);
        const int nResult = LoadDocument(reader, ulMachineType);
        m_nReadBytes = reader.Offset();
        // Whatever the reader made of the bytes of a file that is not ours.
        if (nResult == LOAD_NOT_OUR_FILE)
            return CDocFileResult::Refused(nResult);
        if (reader.Failed()) {
            const bool bReadError = reader.GetStatus() == CKsxReader::STATUS_READ_ERROR;
            return CDocFileResult::OpenFailed(bReadError ? CDocFileResult::DOC_FILE_ERROR : CDocFileResult::DOC_DAMAGED,
                                              reader.ErrorString());
        }
        if (nResult != LOAD_OK)
            return CDocFileResult::Refused(nResult);
        return {};
    } catch (const std::bad_alloc&) {
        *this = CKestrixDoc();
        return CDocFileResult::OpenFailed(CDocFileResult::DOC_FILE_ERROR,
                                          QStringLiteral("There is not enough memory to load the file."));
    }
}

CDocFileResult CKestrixDoc::SaveFile(const QString& strPath)
{
    if (const QString strProblem = SafeFile::WriteTargetProblem(strPath); !strProblem.isEmpty())
        return CDocFileResult::SaveFailed(strProblem);
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return CDocFileResult::SaveFailed(file.errorString());
    CKsxWriter writer(file);
    Store(writer);
    if (!writer.Flush()) {
        file.cancelWriting();
        return CDocFileResult::SaveFailed(
            QStringLiteral("The file could not be written completely: %1").arg(writer.ErrorString()));
    }
    if (!file.commit())
        return CDocFileResult::SaveFailed(file.errorString());
    NoteFile(strPath, QFileInfo(strPath).size());
    return {};
}

void CKestrixDoc::NoteFile(const QString& strPath, qint64 nReadBytes)
{
    const QFileInfo info(strPath);
    m_strFilePath = info.absoluteFilePath();
    m_bHoldsFile = true;
    m_nReadBytes = nReadBytes;
    m_nFileSize = info.size();
    m_fileModified = info.lastModified();
    m_fileSha256.reset();
}

QByteArray CKestrixDoc::FileSha256() const
{
    if (!m_bHoldsFile)
        return {};
    if (!m_fileSha256) {
        const QFileInfo info(m_strFilePath);
        QFile file;
        QString strError;
        const bool bUnchanged = info.size() == m_nFileSize && info.lastModified() == m_fileModified;
        m_fileSha256 = bUnchanged && SafeFile::OpenForReading(file, m_strFilePath, strError)
            ? Sha256Of(file, m_nReadBytes)
            : QByteArray();
    }
    return *m_fileSha256;
}

void CKestrixDoc::Store(CKsxWriter& ar) const
{
    ar.Marker(kFileHeader);
    ar.Marker(kFileVersion);
    m_Setting.Store(ar);
    StoreExecList(ar);
}

// Any file version text with "File Ver." in it is read with the one layout.
// A file that does not begin with the header text is not ours, however its
// first bytes read as a length.
int CKestrixDoc::LoadDocument(CKsxReader& ar, uint32_t ulMachineType)
{
    if (ar.ReadText() != QLatin1StringView(kFileHeader))
        return LOAD_NOT_OUR_FILE;
    if (!ar.ReadText().contains(QLatin1StringView("File Ver.")))
        return LOAD_VERSION_ERROR;
    const int nSettingResult = m_Setting.Load(ar, ulMachineType);
    if (nSettingResult == LOAD_VERSION_ERROR)
        return LOAD_VERSION_ERROR;
    const int nStepResult = LoadExecList(ar);
    return nStepResult != LOAD_OK ? nStepResult : nSettingResult;
}

QByteArray CKestrixDoc::SettingBytes(const CSettingData& setting)
{
    CKestrixDoc settingOnly;
    settingOnly.m_Setting = setting;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CKsxWriter writer(buffer);
    settingOnly.Store(writer);
    writer.Flush();
    return buffer.data();
}

void CKestrixDoc::StoreExecList(CKsxWriter& ar) const
{
    const int32_t nCount = int32_t(m_listExecData.size());
    ar.Marker("### START EXEC DATA ###");
    ar.Item("ExecDataCount", nCount);
    for (int32_t i = 0; i < nCount; ++i) {
        ar.Marker(CKsxLabel("@ EXEC DATA STRUCTURE ARRAY[%d / %d] @", i, nCount - 1));
        m_listExecData[i].Store(ar);
    }
    ar.Marker("### END EXEC DATA ###");
}

// A count of 0 or less means no steps.
int CKestrixDoc::LoadExecList(CKsxReader& ar)
{
    m_listExecData = CExecList();
    ar.SkipText();
    ar.SkipText();
    const int32_t nCount = ar.ReadInt();
    if (!ar.CanHold(nCount, kMinStepBytes))
        return LOAD_OK;
    // Room at once for the steps that the rest of the file holds if the
    // program wrote it, so such a file never regrows the list, but never for
    // more than a setting expands to: a sparse file can claim room for more
    // steps than memory holds without holding any. Beyond that the list
    // grows as steps are read.
    m_listExecData.reserve(size_t(std::max<qint64>(
        0, std::min<qint64>({nCount, ar.RoomFor(kWrittenStepBytes), CSettingData::kMaxExecSteps}))));
    for (int32_t i = 0; i < nCount && !ar.Failed(); ++i) {
        ar.SkipText();
        CExecData& step = m_listExecData.emplace_back();
        const int nResult = step.Load(ar);
        step.m_ulMachineType = m_Setting.m_ulMachineType;
        step.CorrectFields();
        if (nResult != LOAD_OK)
            return nResult;
    }
    ar.SkipText();
    return LOAD_OK;
}
