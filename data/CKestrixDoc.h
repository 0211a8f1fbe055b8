#pragma once

#include "data/CDocFileResult.h"
#include "data/CExecData.h"
#include "data/CSettingData.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

class CKsxReader;
class QIODevice;
class CKsxWriter;

// The data of one document: a test setting and the steps expanded from it,
// kept as one setting file. The window side lives with the application.
class CKestrixDoc
{
public:
    CSettingData m_Setting;
    CExecList m_listExecData;
    int32_t m_nCurrentStep = 0; // the execution dialog's current step; never stored
    // The setting file this document was last read from or saved to; empty
    // for a new document. A run journal names its run by it and its hash.
    QString m_strFilePath;

    // The SHA-256 of that file's bytes that the setting was read from
    // (whatever follows them is not the setting's), read when first asked
    // for (a large file takes a while). Empty for a new document, once the
    // setting has been changed (its steps then come from no file), and when
    // the file changed on disk since it was read or saved.
    QByteArray FileSha256() const;

    // Defaults for the machine type and hardware version of the run, and
    // the steps they expand to.
    void OnNewDocument(uint32_t ulMachineType, int32_t nHWVersion);

    // Regenerates the steps from the setting (see CSettingData::MakeExecList)
    // and makes the first step current, so the index never points past the
    // end of a shorter list.
    bool MakeExecList();
    // Takes an edited setting and regenerates the steps; the document then
    // matches its file no longer.
    void SetSetting(const CSettingData& setting);

    // Reads a setting file into this document, which starts fresh. Only a
    // regular file is read. ulMachineType is the machine type of the run.
    CDocFileResult OpenFile(const QString& strPath, uint32_t ulMachineType);
    // Reads the opened file. A file of 0 bytes is not read: the document keeps
    // a freshly constructed setting (machine type 0) and no steps. Memory runs
    // short only for a file of hundreds of megabytes of steps, and then the
    // file is refused.
    CDocFileResult LoadFile(QIODevice& file, uint32_t ulMachineType);
    // Writes through a temporary file that replaces strPath only once it is
    // complete, so a failed save leaves the previous file as it was. Anything
    // at strPath other than a regular file is left alone and the save refused.
    // The document then matches the saved file.
    CDocFileResult SaveFile(const QString& strPath);

    // The whole file, and its step block. A failure of the reader itself
    // (a truncated or damaged file) shows in the reader, not in the result.
    void Store(CKsxWriter& ar) const;
    int LoadDocument(CKsxReader& ar, uint32_t ulMachineType);
    void StoreExecList(CKsxWriter& ar) const;
    // A setting as a setting file holds it, without steps: what a run journal
    // and a test plan keep of it.
    static QByteArray SettingBytes(const CSettingData& setting);
    int LoadExecList(CKsxReader& ar);

private:
    // Remembers the file as it is now and the bytes of it the setting was
    // read from; their hash is read when first asked for.
    void NoteFile(const QString& strPath, qint64 nReadBytes);

    bool m_bHoldsFile = false; // the setting is that of m_strFilePath
    qint64 m_nReadBytes = 0;
    qint64 m_nFileSize = -1;
    QDateTime m_fileModified;
    mutable std::optional<QByteArray> m_fileSha256;
};
