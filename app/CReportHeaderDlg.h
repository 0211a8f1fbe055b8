#pragma once

#include "records/CTestProperty.h"

#include <QDialog>

class QLineEdit;

// "Report Header": who tested what, where, and under which conditions. Edits
// a copy of the header that OK hands back; the date and time are those of
// the run's first confirmed start and are only shown.
class CReportHeaderDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CReportHeaderDlg(const CTestProperty& header, QWidget* pParent = nullptr);

    // The header as edited; read after OK.
    CTestProperty Header() const;

private:
    CTestProperty m_header;
    QList<QLineEdit*> m_edits; // in the order of kTestPropertyFields
};
