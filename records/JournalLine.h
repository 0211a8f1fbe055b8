#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <cstddef>
#include <optional>

// One record of a run journal as a line a person can read: the record as a
// JSON object, a tab, a check of its bytes (eight hexadecimal digits of their
// SHA-256) and a line feed. A line cut short, or changed, fails its check.
namespace JournalLine {

// No record may be longer; a longer line is not one of ours.
inline constexpr qsizetype kMaxBytes = 64 * 1024 * 1024;

// The line of a record, linked to the record before it by prevHex (none when empty).
QByteArray Encode(const QJsonObject& record, QByteArrayView prevHex = {});
// The JSON of one whole line, its line feed taken off.
QByteArrayView JsonOf(QByteArrayView line);

// The check of a record's bytes: eight hexadecimal digits, written into
// szCheck with its terminating zero. Plain code, safe on the way out of exit().
void Check(const char* pJson, size_t nBytes, char (&szCheck)[9]);

// Whether one whole line, its line feed taken off, passes its check.
bool Checks(QByteArrayView line);
// The record of one whole line, its line feed taken off; none when the line
// fails its check.
std::optional<QJsonObject> Decode(QByteArrayView line);

} // namespace JournalLine
