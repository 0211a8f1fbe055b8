/*
 * Builds the whole dialog in its constructor, so a caller only has to create it and run it: the
 * labels and the button box are children of the dialog and go with it, and OK ends it through
 * accept.
 */
#include "app/CAboutDlg.h"

#include "app/AppInfo.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget* pParent)
    : QDialog(pParent)
{
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(QStringLiteral("KESTRIX"));

    auto* pIcon = new QLabel(this);
    pIcon->setObjectName(QStringLiteral("aboutIcon"));
    pIcon->setPixmap(QIcon(QStringLiteral(":/icons/kestrix.svg")).pixmap(48, 48));
    auto* pVersion = new QLabel(QStringLiteral("KESTRIX, Version %1").arg(QLatin1String(AppInfo::kVersion)), this);
    pVersion->setObjectName(QStringLiteral("versionText"));
    pVersion->setTextFormat(Qt::PlainText);
    auto* pCopyright = new QLabel(QStringLiteral("Copyright (C) Orvantec"), this);
    pCopyright->setObjectName(QStringLiteral("copyrightText"));
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    pButtons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* pLayout = new QGridLayout(this);
    pLayout->setHorizontalSpacing(16);
    // The icon spans both text rows and stays at their top; the buttons take the row below across
    // both columns.
    pLayout->addWidget(pIcon, 0, 0, 2, 1, Qt::AlignTop);
    pLayout->addWidget(pVersion, 0, 1);
    pLayout->addWidget(pCopyright, 1, 1);
    pLayout->addWidget(pButtons, 2, 0, 1, 2);
    // The window follows the layout's size hint, so the user cannot resize it.
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
}
