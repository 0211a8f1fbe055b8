#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

// The bytes of the file at strPath; none when it cannot be read.
inline QByteArray FileBytes(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Changes every "from" in the file at strPath to "to" in place, as a hand
// with an editor would tamper with it.
inline void ReplaceInFile(const QString& strPath, const QByteArray& from, const QByteArray& to)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << strPath.toStdString();
    QByteArray bytes = file.readAll();
    file.close();
    ASSERT_TRUE(bytes.contains(from)) << from.toStdString();
    bytes.replace(from, to);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}
