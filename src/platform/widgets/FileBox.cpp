/*
 * Turns the description of a file choice into a dialog, runs it modally and gives back the chosen
 * path.
 */
#include "platform/widgets/FileBox.h"

#include "platform/widgets/ModalPresenter.h"

#include <QFileDialog>

QString ChooseInFileBox(const TFileBox &box)
{
    QFileDialog dialog(box.Owner, box.Title, box.Folder, box.Filter);
    dialog.setObjectName(box.Save ? QStringLiteral("SaveDialog1") : QStringLiteral("OpenDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(box.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(box.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(box.DefaultSuffix);
    if (!box.FileName.isEmpty())
        dialog.selectFile(box.FileName);
    // Cancelling and accepting without a file both give an empty string.
    if (ShowModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    // Both file modes allow only one name, so the first is the whole choice.
    return dialog.selectedFiles().first();
}
