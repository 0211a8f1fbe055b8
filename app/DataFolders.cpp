#include "app/DataFolders.h"

#include "app/AppInfo.h"

#include <QStandardPaths>

QString DataFolders::RunJournals()
{
    // Named after the program, not after the process: kestrix-cli finds them too.
    return QStringLiteral("%1/%2/%3/journal")
        .arg(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
             QLatin1String(AppInfo::kOrganization), QLatin1String(AppInfo::kApplication));
}
