#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// A photograph of a run's test set-up, kept with the run: copied into a
// folder beside its journal under a name made of its SHA-256 (never a name
// from outside, which could point anywhere), the hash and the caption in the
// journal, so that a copy changed afterwards no longer verifies.
struct SetUpPhoto {
    QString strFile;    // its name in the run's photo folder
    QString strSha256;  // lowercase hexadecimal
    QString strCaption;

    static constexpr qint64 kMaxBytes = 32 * 1024 * 1024;

    // The folder of the photos of the run whose journal is strJournalPath.
    static QString FolderOf(const QString& strJournalPath);
    // The JPEG or PNG file strSource copied into strFolder; none, with the
    // reason, for a file that is no such picture, too large or unreadable.
    static std::optional<SetUpPhoto> Keep(const QString& strSource, const QString& strCaption, const QString& strFolder,
                                          QString& strError);
    // Why the copy in strFolder is no longer the photo attached; empty when it is.
    QString Problem(const QString& strFolder) const;

    QJsonObject ToRecord() const;
    static SetUpPhoto FromRecord(const QJsonObject& record);
};
