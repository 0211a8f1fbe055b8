#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// A PDF file read back with the poppler tools, as a reader of the report would see it.
class PdfDocument
{
public:
    explicit PdfDocument(QString strPath) : m_strPath(std::move(strPath)) {}

    // The text of every page, in reading order with the layout kept.
    QStringList PageTexts() const
    {
        QStringList pages = Tool("pdftotext", {"-layout", m_strPath, "-"}).split(u'\f');
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }
    QString Text() const { return PageTexts().join(u'\f'); }

    // pdffonts' rows below its two title lines.
    QStringList Fonts() const { return Tool("pdffonts", {m_strPath}).split(u'\n', Qt::SkipEmptyParts).mid(2); }
    QString Metadata() const { return Tool("pdfinfo", {"-meta", m_strPath}); }
    QByteArray Bytes() const
    {
        QFile file(m_strPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    static QString Tool(const QString& strProgram, const QStringList& args)
    {
        QProcess process;
        process.start(strProgram, args);
        process.waitForFinished(60000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QString m_strPath;
};
