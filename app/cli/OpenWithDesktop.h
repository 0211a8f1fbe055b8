#pragma once

#include <QString>

// Opens a file with the desktop's application for its type, through the
// desktop's opener: kestrix-cli has no window system of its own. False when
// the opener could not be started.
bool OpenWithDesktop(const QString& strPath);
