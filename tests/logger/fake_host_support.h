#pragma once
// A main window stand-in for logger tests: fake time (or the time services
// a test gives it), plain options and string tables, a widget as the side
// bar, and a record of the charts it was asked to open.

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QWidget>

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/FakeTime.h"
#include "shell/MainHost.h"
#include "shell/MainOptions.h"
#include "shell/StringTables.h"

namespace loggertest {

// The message of a download that saved nothing, as the window shows it
// (without holding the window); empty while none is shown.
inline QString DownloadFailureShown()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("DownloadFailure") && widget->isVisible())
            return static_cast<QMessageBox*>(widget)->text();
    }
    return {};
}

class FakeHost final : public shell::MainHost {
public:
    shell::TimerHold HoldTimers() override { return holds.Take(); }
    platform::TimeServices Time() override { return services ? *services : time.Services(); }
    bool StartupDone() const override { return true; }
    bool PlotBusy() const override { return plotBusy; }
    void SetPlotBusy(bool busy) override { plotBusy = busy; }
    bool OpenChart(const QString& file, shell::ChartOpenPolicy policy) override
    {
        chartsOpened << file;
        chartPolicies.push_back(policy);
        return true;
    }
    int ChartCount() const override { return 0; }
    int Drop(const QMimeData*, bool) override { return 0; }
    void QBset() override { ++qbSets; }
    bool QBshown() const override { return options.QBshown; }
    void SetQBshown(bool shown) override { options.QBshown = shown; }
    std::int32_t LastLoggerType() const override { return options.LastLoggerType; }
    void SetLastLoggerType(std::int32_t type) override { options.LastLoggerType = type; }
    void FocusFrontChartFrom(QWidget&) override {}
    void FrmResize() override {}
    bool ClassicSkin() const override { return false; }
    QString MainCaption() const override { return window.windowTitle(); }
    bool MainMinimized() const override { return false; }
    void SetStatusLine(const QString& text) override { status = text; }
    void SetMousePointer(int) override {}
    bool IsForeground() const override { return true; }
    void SetMenuEnabled(std::string_view, int, bool) override {}
    void SetMenuVisible(std::string_view, int, bool) override {}
    void SyncMenus() override {}
    shell::MainOptions& Options() override { return options; }
    shell::StringLists& Texts() override { return lists; }
    const shell::FrameFiles& Files() const override { return files; }
    QString CurrentUser() const override { return QStringLiteral("tester"); }
    QString DataFolder() const override { return QString::fromStdString(options.tDir); }
    void OpenDataFolder() override { ++folderOpenings; }
    void ChooseDataFolder() override { ++folderChoices; }

    // The program's side files (device-ID lists) in `folder`.
    void UseProgramFolder(const std::filesystem::path& folder)
    {
        std::filesystem::create_directories(folder);
        files.ProgPath = QString::fromStdString(folder.string() + "/");
        files.ProgBase = files.ProgPath + "varomet.";
        files.DatFile = files.ProgBase + "dat";
        files.IdFile = files.ProgBase + "id";
    }

    platform::FakeTime time;
    std::optional<platform::TimeServices> services;  // instead of the fake time
    shell::HoldCount holds;
    shell::MainOptions options;
    shell::StringLists lists;
    shell::FrameFiles files;
    QWidget window;
    QString status;
    bool plotBusy = false;
    QStringList chartsOpened;
    std::vector<shell::ChartOpenPolicy> chartPolicies;
    int qbSets = 0;
    int folderOpenings = 0, folderChoices = 0;
};

} // namespace loggertest
