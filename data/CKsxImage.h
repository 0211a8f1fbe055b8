#pragma once

#include "data/CKsxWriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QtEndian>
#include <cstdint>
#include <cstring>
#include <vector>

// One group of items exactly as the program writes it (labels and markers
// as 16-bit texts), with every value 0, and where its values stand. A reader
// that finds these bytes in a file has found every label of the group
// without reading one, and takes the values from where they stand.
class CKsxImage
{
public:
    // The image of what exchange(archive) writes, given an archive with the
    // item shapes of CKsxWriter (Marker, Item).
    template <class Exchange> explicit CKsxImage(Exchange exchange)
    {
        Builder builder;
        exchange(builder);
        builder.Finish(*this);
    }

    qsizetype Size() const { return m_bytes.size(); }
    // The bytes of the image, for Matches to work in.
    const QByteArray& Bytes() const { return m_bytes; }

    // True when the Size() bytes at pBytes are the image but for the values.
    // pCopy holds a copy of the image (see Bytes), values aside: the values
    // of pBytes are put into it, so the whole group is compared at once.
    bool Matches(const char* pBytes, char* pCopy) const
    {
        for (const qsizetype nValue : m_valueOffsets)
            std::memcpy(pCopy + nValue, pBytes + nValue, 4);
        return std::memcmp(pCopy, pBytes, size_t(m_bytes.size())) == 0;
    }

    // Reads the values of a group that matches the image, in the order of
    // its items, with the item shapes of CKsxReader.
    class Values
    {
    public:
        Values(const CKsxImage& image, const char* pBytes) : m_pBytes(pBytes), m_pOffset(image.m_valueOffsets.data()) {}

        void Marker(const char*) {}
        void Item(const char*, int32_t& nValue) { nValue = qFromLittleEndian<int32_t>(m_pBytes + *m_pOffset++); }
        void Item(const char*, uint32_t& ulValue) { ulValue = qFromLittleEndian<uint32_t>(m_pBytes + *m_pOffset++); }

    private:
        const char* m_pBytes;
        const qsizetype* m_pOffset;
    };

private:
    // Writes the group as CKsxWriter does, noting where each value goes.
    class Builder
    {
    public:
        Builder();

        void Marker(const char* text);
        void Item(const char* label, int32_t) { Value(label); }
        void Item(const char* label, uint32_t) { Value(label); }
        void Finish(CKsxImage& image);

    private:
        void Value(const char* label);

        QBuffer m_buffer;
        CKsxWriter m_writer{m_buffer};
        std::vector<qsizetype> m_valueOffsets;
    };

    QByteArray m_bytes;
    std::vector<qsizetype> m_valueOffsets;
};
