#pragma once

#include <QString>
#include <vector>

// The one document type: setting files, titled Test1, Test2, ... while new,
// and how a file the user opens is matched against the documents open.
class CMyDocTemplate
{
public:
    enum Confidence {
        yesAttemptForeign = 3,
        yesAttemptNative = 4,
        yesAlreadyOpen = 5,
    };

    struct OpenDoc {
        QString strPathName; // empty while never saved
        bool bModified = false;
    };

    static inline const QString kDocName = QStringLiteral("Test");
    static inline const QString kFilterExt = QStringLiteral(".ksx");

    // yesAlreadyOpen with *pnMatch the index of an unmodified document of the
    // path, to be activated. A path open only in modified documents gives
    // yesAttemptNative, so the file opens again as stored next to them.
    // Otherwise yesAttemptNative for the setting-file extension, else
    // yesAttemptForeign; *pnMatch is then -1.
    static Confidence MatchDocType(const QString& strPath, const std::vector<OpenDoc>& docs, int* pnMatch);

    // "Test1", then "Test2", ...
    QString NextUntitledTitle();

private:
    int m_nUntitledCount = 0;
};
