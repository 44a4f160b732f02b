#pragma once
// Works the main window's own modal dialogs in tests: the runner gets the
// real dialog, does what the test scripts (pick a folder, move a slider,
// click a button) and returns, so no test waits in a dialog's event loop.

#include <QAbstractButton>
#include <QDialog>
#include <functional>
#include <gtest/gtest.h>

#include "mainwindow/ModalDialog.h"

namespace frametest {

class DialogScript {
public:
    explicit DialogScript(std::function<void(QDialog&)> act)
    {
        shell::SetModalRunner([this, act = std::move(act)](QDialog& dialog) {
            ++shown;
            act(dialog);
            return dialog.result();
        });
    }
    ~DialogScript() { shell::SetModalRunner({}); }
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    int shown = 0;
};

// Clicks the dialog's button of that objectName.
inline void Click(QDialog& dialog, const char* button)
{
    auto* found = dialog.findChild<QAbstractButton*>(QLatin1String(button));
    ASSERT_NE(found, nullptr) << button;
    found->click();
}

} // namespace frametest
