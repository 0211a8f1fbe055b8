#pragma once

#include "app/AppInfo.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QtGlobal>

// Points the user's home, configuration, data and runtime folders of this test
// process at a private folder, so tests running side by side never share a
// configuration file, a recent-file list or the single-instance lock, and
// nothing touches the real user's. Must run before the application object
// exists: QSettings takes its folder from the environment only once.
inline void UsePrivateUserFolders(const QString& home)
{
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + "/data").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
}

// Starts a test from an empty profile.
inline void UseFreshUserProfile()
{
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).removeRecursively();
    // Also its cached copy.
    QSettings(QLatin1String(AppInfo::kOrganization), QLatin1String(AppInfo::kApplication)).clear();
}
