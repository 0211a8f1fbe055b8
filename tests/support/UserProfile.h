#pragma once

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtGlobal>

// Points the user's home, configuration and runtime folders of this test
// process at a private folder, so tests running side by side never share
// a configuration file, a recent-file list or the single-instance lock, and
// nothing touches the real user's. Each call starts from an empty profile.
inline void UseFreshUserProfile()
{
    static QTemporaryDir home;
    static const bool bOnce = [] {
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
        QStandardPaths::setTestModeEnabled(true);
        return true;
    }();
    Q_UNUSED(bOnce);
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).removeRecursively();
    QSettings(QStringLiteral("Orvantec"), QStringLiteral("KESTRIX")).clear(); // also its cached copy
}
