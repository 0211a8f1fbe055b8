/*
 * Sorts a path to be opened by the documents already open and then by its extension, and numbers
 * new documents from a counter kept per template object.
 */
#include "data/CMyDocTemplate.h"

#include <QFileInfo>

namespace {

// Paths name the same file when they are equal once made absolute and clean;
// file names are case-sensitive here.
bool SamePath(const QString& a, const QString& b)
{
    return !a.isEmpty() && !b.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

CMyDocTemplate::Confidence CMyDocTemplate::MatchDocType(const QString& strPath, const std::vector<OpenDoc>& docs,
                                                        int* pnMatch)
{
    *pnMatch = -1;
    bool bOpenModified = false;
    for (size_t i = 0; i < docs.size(); ++i) {
        if (!SamePath(docs[i].strPathName, strPath))
            continue;
        if (!docs[i].bModified) {
            *pnMatch = static_cast<int>(i);
            return yesAlreadyOpen;
        }
        // The search goes on, since a later unmodified document of the same path still wins.
        bOpenModified = true;
    }
    if (bOpenModified)
        return yesAttemptNative;
    const QString strFileName = QFileInfo(strPath).fileName();
    const qsizetype nDot = strFileName.lastIndexOf(u'.');
    // The extension keeps its dot: "a.b.KSX" gives ".KSX" and is native; a name without a dot is
    // foreign.
    const bool bNative = nDot >= 0 && strFileName.mid(nDot).compare(kFilterExt, Qt::CaseInsensitive) == 0;
    return bNative ? yesAttemptNative : yesAttemptForeign;
}

QString CMyDocTemplate::NextUntitledTitle()
{
    return kDocName + QString::number(++m_nUntitledCount);
}
