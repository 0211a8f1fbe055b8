#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <functional>
#include <optional>

// The lab's registers (its people, its equipment) are files of their own
// beside the program's settings, read by the program and kestrix-cli alike:
// UTF-8 JSON naming its kind and version, {"format": KIND, "version": 1,
// "items": [...]}. Only a regular file of a bounded size is read; a damaged
// one is refused whole. Saving writes a new file and then replaces the old,
// so a failed save leaves the register as it was.
namespace RegisterFile {

inline constexpr qint64 kMaxBytes = 1024 * 1024;

// The folder the registers are kept in (that of KESTRIX.ini).
QString Folder();
// What is wrong with an item of a register, e.g. "has no name"; empty when
// nothing is.
using ItemProblem = std::function<QString(const QJsonValue& item)>;

// The items of the register at strPath; none when it cannot be read whole
// (an item with a problem included), with the reason. A register not made yet is empty.
std::optional<QJsonArray> Load(const QString& strPath, const QString& strFormat, const ItemProblem& problem,
                               QString& strError);
// The problem of a field of an item that must be a text that is not blank.
QString BlankText(const QJsonValue& item, const QString& strField);
bool Save(const QString& strPath, const QString& strFormat, const QJsonArray& items, QString& strError);

} // namespace RegisterFile
