#pragma once

#include <QDialog>

// "KESTRIX": the program's icon, name, version and the maker's rights notice.
class CAboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* pParent = nullptr);
};
