/*
 * Records a group in memory through a real CKsxWriter, flushing ahead of each value so that the
 * buffer's position is exactly that value's offset.
 */
#include "data/CKsxImage.h"

CKsxImage::Builder::Builder()
{
    m_buffer.open(QIODevice::WriteOnly);
}

void CKsxImage::Builder::Marker(const char* text)
{
    m_writer.Marker(text);
}

void CKsxImage::Builder::Value(const char* label)
{
    m_writer.Marker(label);
    m_writer.Flush();
    m_valueOffsets.push_back(m_buffer.pos());
    m_writer.WriteInt(0);
}

void CKsxImage::Builder::Finish(CKsxImage& image)
{
    m_writer.Flush();
    image.m_bytes = m_buffer.data();
    image.m_valueOffsets = m_valueOffsets;
}
