// The main window's side of the online update: the check at start-up and
// from the Options menu, and after an installed update the normal shut-down
// followed by a start of the new program with the same arguments.

#include "mainwindow/frmMain.h"

#include <cstdio>

#include "platform/ProgramPaths.h"
#include "platform/SmallServices.h"
#include "platform/qt/Ui.h"

namespace shell {

void frmMain::PlugOnlineUpdate()
{
    OnlineUpdate::Context context;
    context.settings = &settings_;
    context.clock = time_.clock;
    context.region = region_;
    context.texts = [this] {
        const MainTextCache& texts = languages_.Texts();
        return mUpdates::UpdateTexts{texts.updateAvailable,     texts.updateCrcError,
                                     texts.updateRestart,       texts.updateNotProgram,
                                     texts.updateOnlyOverHttps, texts.updateNotDownloaded,
                                     texts.updateNotForThisComputer, texts.updateNotInstalled};
    };
    context.currentVersion = mProgVer::ProgVer();
    update_ = std::make_unique<OnlineUpdate>(std::move(context));
    // A question in the middle of the start-up would run the rest of it
    // behind a modal box.
    update_->SetReadyToAsk([this] { return startupDone_; });
    connect(update_.get(), &OnlineUpdate::finished, this, [this](UpdateOutcome outcome) { UpdateFinished(outcome); });
    hooks_.CheckForUpdate = [this] { update_->InstallUpdate(); };
}

void frmMain::UpdateFinished(UpdateOutcome outcome)
{
    if (outcome != UpdateOutcome::Installed)
        return;
    // The settings are saved and the loggers closed as at every end; a
    // download or dialog still running defers it, and the new program
    // starts when the shut-down has run.
    restartPending_ = true;
    close();
}

// A program ended unasked stays ended: the new one would run on in this
// very process (a log-out or shut-down would then wait for it in vain). It
// starts the next time the program is started.
void frmMain::StartUpdatedProgram()
{
    if (!std::exchange(restartPending_, false) || endUnasked_)
        return;
    const std::string exe = update_->ExeFile();
    std::vector<std::string> arguments{exe};
    for (std::string& argument : mGetCMD::AllArguments())
        arguments.push_back(std::move(argument));
    const std::string error = update_->Environment().exec(exe, arguments);
    if (error.empty())
        return;
    std::fprintf(stderr, "varomet: the new version cannot be started: %s\n", error.c_str());
    platform::ui().MsgBox(QString::fromStdString(MsgText(Strings(), strMsg::UpdateNotStarted, {error})),
                          platform::MsgStyle::OkOnly | platform::MsgStyle::Critical, QStringLiteral(" Update"));
}

} // namespace shell
