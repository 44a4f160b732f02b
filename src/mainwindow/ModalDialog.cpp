/*
 * Runs a dialog through an installed runner held in one function-local static, or through
 * QDialog::exec when none is set.
 */
#include "mainwindow/ModalDialog.h"

#include <QDialog>

namespace shell {

namespace {
ModalRunner& Runner()
{
    static ModalRunner runner;
    return runner;
}
} // namespace

int RunModal(QDialog& dialog)
{
    if (!Runner())
        return dialog.exec();
    dialog.setResult(QDialog::Rejected);
    Runner()(dialog);
    return dialog.result();
}

void SetModalRunner(ModalRunner runner)
{
    Runner() = std::move(runner);
}

} // namespace shell
