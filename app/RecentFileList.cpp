/*
 * Every change reads the whole list, edits it in memory and writes it back under the keys File1 to
 * File4, so a key's number is the file's place in the list.
 */
#include "app/RecentFileList.h"

#include "app/ProgramSettings.h"

#include <QFileInfo>

namespace {

const QString kGroup = QStringLiteral("Recent File List");

QString KeyOf(int n)
{
    return QStringLiteral("File%1").arg(n + 1);
}

} // namespace

QStringList RecentFileList::Files()
{
    const std::unique_ptr<QSettings> pProfile = ProgramSettings::Open();
    if (!pProfile)
        return {};
    pProfile->beginGroup(kGroup);
    QStringList files;
    for (int n = 0; n < kSize; ++n) {
        const QString strPath = pProfile->value(KeyOf(n)).toString();
        if (!strPath.isEmpty())
            files << strPath;
    }
    return files;
}

void RecentFileList::Add(const QString& strPath)
{
    const QString strFull = QFileInfo(strPath).absoluteFilePath();
    QStringList files = Files();
    // A file already listed moves to the front instead of appearing twice; when four others are
    // listed, the oldest drops off below.
    files.removeAll(strFull);
    files.prepend(strFull);
    Store(files.mid(0, kSize));
}

void RecentFileList::Remove(const QString& strPath)
{
    QStringList files = Files();
    files.removeAll(strPath);
    Store(files);
}

void RecentFileList::Store(const QStringList& files)
{
    const std::unique_ptr<QSettings> pProfile = ProgramSettings::Open();
    if (!pProfile)
        return;
    // Clearing first matters after Remove: three files written over four would leave the old File4
    // behind.
    pProfile->remove(kGroup);
    pProfile->beginGroup(kGroup);
    for (int n = 0; n < files.size(); ++n)
        pProfile->setValue(KeyOf(n), files[n]);
}
