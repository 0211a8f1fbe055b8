#pragma once

#include <QString>

// What became of a report, and what the operator is to be told about it.
struct CReportResult {
    enum Code {
        REPORT_OPENED,      // saved and handed to the desktop's application
        REPORT_SAVED,       // saved; nothing was asked to open it
        REPORT_NOT_OPENED,  // saved, but no application could open it
        REPORT_NOT_CREATED, // no workbook: m_strReason says why
        REPORT_CANCELLED,   // no workbook: it was cancelled while it was written
    };

    Code m_nCode = REPORT_NOT_CREATED;
    QString m_strPath;   // the saved workbook
    QString m_strFolder; // where it was to be saved
    QString m_strReason; // why it was not saved, e.g. "No space left on device"
    QString m_strNote;   // anything the workbook leaves out

    static CReportResult NotCreated(const QString& strFolder, const QString& strReason);
    static CReportResult Cancelled(const QString& strFolder);

    // Saved, whether opened or not.
    bool Saved() const { return m_nCode == REPORT_OPENED || m_nCode == REPORT_SAVED || m_nCode == REPORT_NOT_OPENED; }

    // Adds a line to what the operator is told.
    void AddNote(const QString& strLine);

    // The message for the operator; empty when there is nothing to say.
    QString Message() const;
};
