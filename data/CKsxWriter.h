#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <cstdint>

class QIODevice;

// Writes the items of a setting file: texts (always as UTF-16 with the 16-bit
// marker) and 32-bit little-endian integers. Bytes are gathered in blocks;
// call Flush at the end and check it, since a failed device write is only
// noticed there. Give it an unbuffered device, so a failed write shows here
// with its reason rather than in a later flush of the device's own buffer.
class CKsxWriter
{
public:
    explicit CKsxWriter(QIODevice& device);

    void WriteText(QStringView text);
    void WriteText(QLatin1StringView text);
    void WriteInt(int32_t nValue);
    void WriteUInt(uint32_t ulValue);

    // The item shapes of the file layout, shared with CKsxReader so that
    // one description of a block serves both directions.
    void Marker(const char* text) { WriteText(QLatin1StringView(text)); }
    void Item(const char* label, int32_t nValue)
    {
        WriteText(QLatin1StringView(label));
        WriteInt(nValue);
    }
    void Item(const char* label, uint32_t ulValue)
    {
        WriteText(QLatin1StringView(label));
        WriteUInt(ulValue);
    }

    // Hands the gathered bytes to the device; false when any write failed.
    bool Flush();
    QString ErrorString() const { return m_strError; }

private:
    template <typename Char> void WriteChars(const Char* pChars, qsizetype nLength);
    void WriteLength(qsizetype nLength);
    char* Room(qsizetype nBytes);

    QIODevice& m_device;
    QByteArray m_block;
    qsizetype m_nUsed = 0;
    QString m_strError;
};
