#pragma once

#include <QAbstractButton>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMultiMap>
#include <QShortcut>
#include <QStringList>
#include <QTabBar>

// What is wrong with the Alt letters of a shown window: a letter that two
// captions, buttons, tabs or chords share, and a caption's letter that leads
// to no control. Only what is shown counts, as only that takes its letter.
inline QStringList MnemonicProblems(const QWidget& window)
{
    QMultiMap<QString, QString> owners;
    const auto add = [&owners](const QKeySequence& key, const QString& strOwner) {
        if (!key.isEmpty())
            owners.insert(key.toString(), strOwner);
    };
    QStringList problems;
    for (const QLabel* pLabel : window.findChildren<QLabel*>()) {
        const QKeySequence key = QKeySequence::mnemonic(pLabel->text());
        if (!pLabel->isVisible() || key.isEmpty())
            continue;
        add(key, pLabel->text());
        const QWidget* pBuddy = pLabel->buddy();
        if (!pBuddy || !pBuddy->isVisible() || pBuddy->focusPolicy() == Qt::NoFocus)
            problems << QStringLiteral("\"%1\" leads nowhere").arg(pLabel->text());
    }
    for (const QAbstractButton* pButton : window.findChildren<QAbstractButton*>()) {
        if (pButton->isVisible())
            add(QKeySequence::mnemonic(pButton->text()), pButton->text());
    }
    for (const QGroupBox* pBox : window.findChildren<QGroupBox*>()) {
        if (pBox->isVisible())
            add(QKeySequence::mnemonic(pBox->title()), pBox->title());
    }
    for (const QTabBar* pTabs : window.findChildren<QTabBar*>()) {
        for (int nTab = 0; pTabs->isVisible() && nTab < pTabs->count(); ++nTab)
            add(QKeySequence::mnemonic(pTabs->tabText(nTab)), pTabs->tabText(nTab));
    }
    for (const QShortcut* pShortcut : window.findChildren<QShortcut*>()) {
        if (pShortcut->isEnabled())
            add(pShortcut->key(), pShortcut->objectName());
    }
    for (const QString& strKey : owners.uniqueKeys()) {
        if (owners.count(strKey) > 1)
            problems << QStringLiteral("%1 is taken by %2").arg(strKey, QStringList(owners.values(strKey)).join(", "));
    }
    return problems;
}
