#pragma once

#include <QString>

// strText closed with a full stop, unless it already ends as a sentence
// does: a reason given by someone else may be a sentence of its own.
inline QString Sentence(const QString& strText)
{
    return strText.endsWith(u'.') || strText.endsWith(u'!') || strText.endsWith(u'?') ? strText : strText + u'.';
}
