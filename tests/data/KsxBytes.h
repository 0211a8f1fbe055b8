#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

class CKestrixDoc;

// Bytes of setting-file items built by hand, so tests do not depend on the
// writer they check.
namespace KsxBytes {

QByteArray Int(int32_t nValue);
// A text with 16-bit characters and a one-byte length.
QByteArray Wide(const QString& strText);
// A text with 8-bit (Latin-1) characters and a one-byte length.
QByteArray Narrow(const QByteArray& text);

// The file the writer makes for doc.
QByteArray Stored(const CKestrixDoc& doc);
// A new document's file for a machine type.
QByteArray NewFile(uint32_t ulMachineType);
// The fixture tests/data/<name>: hex bytes, "#" starts a comment.
QByteArray HexFixture(const char* name);

} // namespace KsxBytes
