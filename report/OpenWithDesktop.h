#pragma once

#include <QString>

// Opens a file with the desktop's application for its type. False when no
// application could be asked to open it.
bool OpenWithDesktop(const QString& strPath);
