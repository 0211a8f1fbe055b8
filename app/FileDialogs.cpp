/*
 * Both functions set up a QFileDialog on the stack and pass it to RunFileDialog, which adds the
 * filters, runs it through ModalRunner and returns the chosen path.
 */
#include "app/FileDialogs.h"

#include "ui/ModalRunner.h"

#include <QFileDialog>

namespace {

QString RunFileDialog(QFileDialog& dialog, QStringList filters = {QLatin1String(FileDialogs::kFilter)})
{
    dialog.setNameFilters(filters << QObject::tr("All Files (*)"));
    // A name typed without an extension gets this one: "burst" comes back as "burst.ksx".
    dialog.setDefaultSuffix(QStringLiteral("ksx"));
    if (ModalRunner::Run(dialog) != QDialog::Accepted)
        return {};
    // value(0) gives an empty string where indexing an empty list would fail.
    return dialog.selectedFiles().value(0);
}

} // namespace

QString FileDialogs::OpenFileName(QWidget* pParent)
{
    QFileDialog dialog(pParent, QObject::tr("Open"));
    dialog.setObjectName(QStringLiteral("openFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return RunFileDialog(dialog, {QLatin1String(FileDialogs::kFilter), QLatin1String(FileDialogs::kPlanFilter)});
}

QString FileDialogs::SaveFileName(QWidget* pParent, const QString& strSuggested)
{
    QFileDialog dialog(pParent, QObject::tr("Save As"));
    dialog.setObjectName(QStringLiteral("saveFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(strSuggested);
    return RunFileDialog(dialog);
}
