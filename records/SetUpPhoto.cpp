/*
 * Keeps a picture of a test set-up beside its run's journal and checks later that the copy is
 * unchanged. Keep reads the source once, and the type, the hash and the stored copy all come from
 * those same bytes. The hash is both the base of the file name and what Problem compares against,
 * after ToRecord and FromRecord have carried it through the journal.
 */
#include "records/SetUpPhoto.h"

#include "data/SafeFile.h"
#include "data/TypedText.h"
#include "records/JournalRecords.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace JournalRecords;

namespace {

// Part of the journal's format: under another key FromRecord would give empty captions for records
// already written.
const QString kCaption = QStringLiteral("caption");

// The kind of picture by its first bytes, whatever its name says.
QString SuffixOf(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral(".jpg");
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return QStringLiteral(".png");
    return {};
}

std::optional<QByteArray> ReadBounded(const QString& strPath, QString& strError)
{
    QFile file;
    if (!SafeFile::OpenForReading(file, strPath, strError))
        return std::nullopt;
    // One byte past the limit is asked for, so 33554432 bytes pass and 33554433 are refused
    // without reading the rest of a huge file.
    const QByteArray bytes = file.read(SetUpPhoto::kMaxBytes + 1);
    // A failed read gives short or empty bytes, which would otherwise be hashed as if they were
    // the whole picture.
    if (file.error() != QFileDevice::NoError) {
        strError = file.errorString();
        return std::nullopt;
    }
    if (bytes.size() > SetUpPhoto::kMaxBytes) {
        strError = QStringLiteral("%1 is larger than %2 MiB").arg(QDir::toNativeSeparators(strPath)).arg(SetUpPhoto::kMaxBytes >> 20);
        return std::nullopt;
    }
    return bytes;
}

QString HexSha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace

QString SetUpPhoto::FolderOf(const QString& strJournalPath)
{
    // Only the last suffix goes: "run.v2.json" gives "run.v2.photos".
    const QFileInfo journal(strJournalPath);
    return journal.absolutePath() + u'/' + journal.completeBaseName() + QStringLiteral(".photos");
}

std::optional<SetUpPhoto> SetUpPhoto::Keep(const QString& strSource, const QString& strCaption, const QString& strFolder,
                                           QString& strError)
{
    if (strError = TypedText::FieldProblem(QStringLiteral("The caption"), strCaption); !strError.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> bytes = ReadBounded(strSource, strError);
    if (!bytes)
        return std::nullopt;
    const QString strSuffix = SuffixOf(*bytes);
    // Refused before mkpath, so a wrong file leaves no new folder behind.
    if (strSuffix.isEmpty()) {
        strError = QStringLiteral("%1 is not a JPEG or PNG picture").arg(QDir::toNativeSeparators(strSource));
        return std::nullopt;
    }
    // The same picture attached twice gets the same name; the captions differ only in the records.
    SetUpPhoto photo{HexSha256(*bytes) + strSuffix, HexSha256(*bytes), strCaption.trimmed()};
    if (!QDir().mkpath(strFolder)) {
        strError = QStringLiteral("the folder %1 cannot be made").arg(QDir::toNativeSeparators(strFolder));
        return std::nullopt;
    }
    if (!SafeFile::ReplaceWith(strFolder + u'/' + photo.strFile, *bytes, strError))
        return std::nullopt;
    return photo;
}

QString SetUpPhoto::Problem(const QString& strFolder) const
{
    QString strError;
    const std::optional<QByteArray> bytes = ReadBounded(strFolder + u'/' + strFile, strError);
    if (!bytes)
        return QStringLiteral("its photo %1 cannot be read: %2").arg(strFile, strError);
    if (HexSha256(*bytes) != strSha256)
        return QStringLiteral("its photo %1 was changed after it was attached").arg(strFile);
    return {};
}

QJsonObject SetUpPhoto::ToRecord() const
{
    return {{kEvent, kPhotoAttached}, {kFile, strFile}, {kSha256, strSha256}, {kCaption, strCaption}};
}

// A missing key gives an empty string, and "../other/a.jpg" becomes "a.jpg".
SetUpPhoto SetUpPhoto::FromRecord(const QJsonObject& record)
{
    // Only a name of the folder's own: a record naming another path is not followed.
    const QString strName = QFileInfo(record.value(kFile).toString()).fileName();
    return {strName, record.value(kSha256).toString(), record.value(kCaption).toString()};
}
