#pragma once

#include <QString>

// What became of opening or saving a document file: a code to act on and
// the message the program shows for it (empty when all went well).
struct CDocFileResult {
    enum Code {
        DOC_OK = 0,
        DOC_NOT_OUR_FILE = 1,  // the three refusals of the load results
        DOC_VERSION_ERROR = 2,
        DOC_OTHER_MACHINE = 3,
        DOC_DAMAGED = 4,       // truncated, or a length that cannot be
        DOC_FILE_ERROR = 5,    // the file could not be opened, read or written
    };

    Code m_nCode = DOC_OK;
    QString m_strMessage;

    bool Ok() const { return m_nCode == DOC_OK; }

    // The program's message for a load result (LOAD_NOT_OUR_FILE..LOAD_OTHER_MACHINE).
    static CDocFileResult Refused(int nLoadResult);
    // "Failed to open document." or "Failed to save document." with the reason.
    static CDocFileResult OpenFailed(Code nCode, const QString& strReason);
    static CDocFileResult SaveFailed(const QString& strReason);
};
