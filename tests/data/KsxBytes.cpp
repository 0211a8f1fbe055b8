/*
 * Builds setting-file bytes in memory for the tests, in two separate ways. Int, Wide and Narrow
 * lay out single items by hand, low byte first, while Stored and NewFile run the program's own
 * writer into a buffer. HexFixture reads expected bytes from disk and gives an empty array when
 * the file cannot be opened.
 */
#include "data/KsxBytes.h"

#include "data/CKestrixDoc.h"
#include "data/CKsxWriter.h"

#include <QBuffer>
#include <QFile>

QByteArray KsxBytes::Int(int32_t nValue)
{
    const uint32_t u = uint32_t(nValue);
    const char bytes[] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
    return QByteArray(bytes, 4);
}

QByteArray KsxBytes::Wide(const QString& strText)
{
    QByteArray bytes("\xFF\xFE\xFF", 3);
    // At most 254 characters: 0xFF in this place would announce a longer length form.
    bytes.append(char(strText.size()));
    for (QChar c : strText)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

QByteArray KsxBytes::Narrow(const QByteArray& text)
{
    return char(text.size()) + text;
}

QByteArray KsxBytes::Stored(const CKestrixDoc& doc)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CKsxWriter writer(buffer);
    doc.Store(writer);
    writer.Flush();
    return buffer.data();
}

QByteArray KsxBytes::NewFile(uint32_t ulMachineType)
{
    CKestrixDoc doc;
    doc.OnNewDocument(ulMachineType, 0);
    return Stored(doc);
}

QByteArray KsxBytes::HexFixture(const char* name)
{
    QFile file(QStringLiteral(KESTRIX_TEST_DATA_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray hex;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        hex += line.left(line.indexOf('#'));
    }
    return QByteArray::fromHex(hex);
}
