#pragma once

#include <QStringList>

// The four most recently used files, newest first, kept in the user's
// settings of the program (AppInfo's organisation and application).
class RecentFileList
{
public:
    static constexpr int kSize = 4;

    static QStringList Files();
    static void Add(const QString& strPath);
    static void Remove(const QString& strPath);

private:
    static void Store(const QStringList& files);
};
