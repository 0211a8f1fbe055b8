#pragma once

#include <QSettings>
#include <QString>
#include <functional>
#include <memory>

// The user's settings of the program (AppInfo's organisation and
// application: Orvantec/KESTRIX.conf in the configuration folder), shared by
// the program and kestrix-cli. Only a regular file of a bounded size is read
// or written: anything else there (a FIFO, a device, a huge file) leaves the
// defaults in force, and that is told once on the console.
namespace ProgramSettings {

// The program writes a few kilobytes; whatever is larger is not its own.
inline constexpr qint64 kMaxBytes = 1024 * 1024;

QString FilePath();
// The settings, or none when the file there cannot be used.
std::unique_ptr<QSettings> Open();
// Writes what change set in the settings out to the file; false, with the
// reason, when it could not be kept there.
bool Write(const std::function<void(QSettings&)>& change, QString& strError);
// Writes settings changed out to the file; false, with the reason, as Write.
bool Kept(QSettings& settings, QString& strError);

} // namespace ProgramSettings
