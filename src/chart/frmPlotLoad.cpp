// The chart window's side of loading a file: the open dialog, the start of
// the load (a job off the window thread that imports a CSV file or a
// workbook into a measurement file and reads it), the progress it reports
// (a text and a bar for each of its stages, painted into the picture) and
// what the window does with the outcome.

#include <QComboBox>
#include <QMdiSubWindow>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalBlocker>

#include "chart/model/ChartLoad.h"
#include "chart/ChartWindowPicture.h"
#include "chart/frmPlot.h"
#include "data/CsvImport.h"
#include "platform/ProgramPaths.h"
#include "platform/qt/FileDialog.h"
#include "platform/qt/FileNames.h"
#include "platform/qt/Ui.h"
#include "shell/MainHost.h"
#include "shell/MainOptions.h"
#include "shell/ShellSettings.h"
#include "shell/StringTables.h"
#include "platform/qt/QtText.h"

namespace chart {

namespace {

std::string Bytes(const QString& path)
{
    return platform::FileNameBytes(path).toStdString();
}

QString FromBytes(const std::string& path)
{
    return platform::FileNameFromBytes(QByteArray::fromStdString(path));
}

using platform::Q;

// The load's progress in the picture: a text and a bar for each phase, one
// below the other (an import's first, then the reading's two).
constexpr int kProgressRowPitch = 80;
constexpr int kProgressTextTop = 8;
constexpr int kProgressBarTop = 40;
constexpr int kProgressLeft = 10;
constexpr int kProgressBarHeight = 30;
const QColor kProgressColour(0, 0, 95);
// The moving strip under the bar of the stage heard of last, shown while
// the load has told nothing for this many ticks of Timer2 (250 ms each).
constexpr int kBusyGap = 4;
constexpr int kBusyHeight = 8;
constexpr int kQuietTicks = 2;

} // namespace

// ---------------------------------------------------------- choosing a file

QString frmPlot::AskForFile()
{
    const QString lastOpenPath =
        env_.settings ? Q(env_.settings->Get(shell::setting::LastOpenPath)) : QString();
    const std::optional<platform::FileDialogPlan> plan = platform::PlanFileDialog(
        0, OpenChartProposal(lastOpenPath), Q(captions_.MsgOpenTitle), OpenChartFilter(host_.Texts()));
    if (!plan)
        return {};
    return platform::ui().FileDialog(*plan, this);
}

void frmPlot::SaveLastOpenPath()
{
    // Only a file the user chose moves the dialog's start folder.
    if (fileHandedOver_ || !env_.settings)
        return;
    env_.settings->Save(shell::setting::LastOpenPath, LastOpenPathOf(chartFile_).toStdString());
}

// ---------------------------------------------------------------- the load

ChartLoadRequest frmPlot::LoadRequest(ChartFileKind kind) const
{
    ChartLoadRequest request;
    request.file = Bytes(chartFile_);
    request.kind = kind;
    const shell::PublicVars& vars = host_.Options().PublicVar;
    request.csv = {vars.CsvPreSuffix, vars.CsvSeparator};
    request.region = env_.region;
    if (env_.hooks.LoggerOffsets)
        std::tie(request.tempOffset, request.humiOffset) = env_.hooks.LoggerOffsets();
    request.gate = env_.loadGate;
    return request;
}

void frmPlot::StartLoading(ChartFileKind kind)
{
    // Until the file is in, the chart's controls and the main window's chart
    // menus are off. The main window's timers run on (its clock, the logger
    // poll): the load keeps nothing of the window thread.
    EnableButtons(false);
    EnableMenus(false);
    host_.SetMousePointer(kPointerArrowHourglass);
    setCursor(Qt::BusyCursor);
    Pic_->setCursor(Qt::BusyCursor);
    progressWidth_.fill(-1);
    importing_ = kind == ChartFileKind::Csv || kind == ChartFileKind::Xls;
    lastLoadPhase_ = importing_ ? LoadPhase::Importing : LoadPhase::Reading;
    loadQuietTicks_ = 0;
    loadJob_ = std::make_unique<ChartLoadJob>(
        LoadRequest(kind), [this](const LoadProgress& progress) { LoadProgressed(progress); },
        [this](LoadOutcome outcome) { LoadEnded(std::move(outcome)); });
}

void frmPlot::LoadProgressed(const LoadProgress& progress)
{
    // The load shows only in the chart's own picture: the side bar's bar
    // belongs to the logger's download, which may run meanwhile.
    if (progress.done > 0)
        ShowWait(false);
    loadQuietTicks_ = 0;
    lastLoadPhase_ = progress.phase;
    ShowLoadBusy(false);
    PaintLoadProgress(progress);
}

void frmPlot::ShowLoadStarted()
{
    // From the first frame the picture shows that the load works: the busy
    // sign and the moving strip show until the first part is read (a
    // workbook's library may take a while to open it before it counts), and
    // an import says what it reads, with its empty bar. How many readings a
    // measurement file holds is said once its reader knows, so a file that
    // is none never claims any. Shown again after it was minimised, it says
    // so already.
    const LoadPhase first = importing_ ? LoadPhase::Importing : LoadPhase::Reading;
    if (progressWidth_[static_cast<std::size_t>(first)] >= 0)
        return;
    if (importing_)
        PaintLoadProgress({first, 0, 1});
    ShowWait(true);
    ShowLoadBusy(true);
}

void frmPlot::LoadQuietTick()
{
    // A load that has told nothing for a while (a workbook's library
    // opening its file, a slow medium) shows that it still works.
    if (++loadQuietTicks_ >= kQuietTicks)
        ShowLoadBusy(true);
}

int frmPlot::LoadRow(LoadPhase phase) const
{
    // An import's stage comes first; a measurement file starts at reading.
    return static_cast<int>(phase) - (importing_ ? 0 : 1);
}

void frmPlot::ShowLoadBusy(bool state)
{
    QProgressBar* busy = Pic_->LoadBusy();
    if (!state || busy->isVisible()) {
        busy->setVisible(state);
        return;
    }
    const int top = kProgressBarTop + LoadRow(lastLoadPhase_) * kProgressRowPitch + kProgressBarHeight + kBusyGap;
    busy->setGeometry(kProgressLeft, top, std::max(Pic_->width() - 2 * kProgressLeft, 0), kBusyHeight);
    busy->show();
}

QString frmPlot::LoadPhaseText(LoadPhase phase) const
{
    const shell::StringLists& texts = host_.Texts();
    switch (phase) {
    case LoadPhase::Importing:
        return Q(texts[KindOfChartFile(chartFile_) == ChartFileKind::Xls ? shell::strLabels::ReadingExcel
                                                                         : shell::strLabels::ReadingCsv]);
    case LoadPhase::Reading:
        return Q(texts[shell::strLabels::LoadingRecords])
            .replace(QLatin1Char('#'), QString::number(progressTotal_[static_cast<std::size_t>(phase)]));
    case LoadPhase::Calculating:
        break;
    }
    return Q(texts[shell::strLabels::CalculatingData]);
}

void frmPlot::EndLoadDisplay()
{
    importing_ = false;
    ShowWait(false);
    ShowLoadBusy(false);
    setCursor(Qt::ArrowCursor);
    Pic_->setCursor(Qt::ArrowCursor);
    host_.SetMousePointer(kPointerDefault);
}

void frmPlot::LoadEnded(LoadOutcome outcome)
{
    loadJob_.reset();
    EndLoadDisplay();
    EnableButtons(true);
    EnableMenus(true);
    if (ImportFailed(outcome) || !TakeLoadedFile(outcome)) {
        // The chart closes, once, from here.
        if (Timer2_)
            Timer2_->Stop();
        RequestClose();
        return;
    }
    ShowDays();
    chartReady_ = true;
    SetSE();
    // The picture takes the focus the chart held while it loaded; a chart
    // the person went to meanwhile keeps it and stays in front.
    if (Pic_->isVisible() && window()->focusWidget() == this)
        Pic_->setFocus();
}

bool frmPlot::TakeLoadedFile(LoadOutcome& outcome)
{
    if (const std::optional<data::DataError>& failed = outcome.notBesideSource)
        platform::ui().MsgBox(Q(shell::MsgText(host_.Texts(), shell::strMsg::ImportNotBesideSource,
                                               {"\"" + failed->file + "\"", failed->detail})),
                              platform::MsgStyle::OkOnly | platform::MsgStyle::Exclamation,
                              LoadMessageTitle(MainCaption()));
    impCount_ = outcome.impCount;
    tempRezFile_ = FromBytes(outcome.tempRezFile);
    if (!outcome.rezFile.empty())
        chartFile_ = FromBytes(outcome.rezFile);
    if (!outcome.read)
        return false;
    data::Result<data::ChartData>& read = *outcome.read;
    if (!read) {
        platform::ui().MsgBox(ReadErrorText(host_.Texts(), read.error()), platform::MsgStyle::Critical,
                              LoadMessageTitle(MainCaption()));
        return false;
    }
    doc_.SetData(std::move(read.value()));
    ShowFileName();
    FillDayLists();
    if (const QString skipped = SkippedReadingsText(host_.Texts(), *doc_.Data()); !skipped.isEmpty())
        platform::ui().MsgBox(chartFile_ + QStringLiteral("\n\n") + skipped, platform::MsgStyle::Information,
                              LoadMessageTitle(MainCaption()));
    return true;
}

bool frmPlot::ImportFailed(const LoadOutcome& outcome)
{
    const shell::StringLists& texts = host_.Texts();
    if (outcome.importError) {
        if (outcome.importError->cancelled)
            return true;
        platform::ui().MsgBox(ImportErrorText(texts, *outcome.importError), platform::MsgStyle::Critical,
                              ImportErrorTitle(texts));
        return true;
    }
    if (outcome.writeError) {
        platform::ui().MsgBox(ImportErrorText(texts, *outcome.writeError), platform::MsgStyle::Critical,
                              ImportErrorTitle(texts));
        return true;
    }
    return false;
}

void frmPlot::ShowFileName()
{
    if (subWindow_)
        subWindow_->setWindowTitle(FromBytes(mExtractFile::ExtractFile(Bytes(chartFile_))));
}

// ------------------------------------------------------- reading the file

void frmPlot::PaintLoadProgress(const LoadProgress& progress)
{
    QImage& image = Pic_->Image();
    const auto phase = static_cast<std::size_t>(progress.phase);
    const int room = std::max(image.width() - 2 * kProgressLeft, 0);
    const int width = progress.total == 0 ? 0
                                          : static_cast<int>(static_cast<double>(std::min(progress.done, progress.total)) *
                                                             room / static_cast<double>(progress.total));
    // A bar only grows (the first call paints the stage's text and the
    // bar's start).
    const int before = progressWidth_[phase];
    if (width <= before)
        return;
    progressWidth_[phase] = width;
    if (before < 0)
        progressTotal_[phase] = progress.total;
    {
        QPainter painter(&image);
        PaintLoadRow(painter, progress.phase, before < 0);
    }
    if (env_.loadBarPainted)
        env_.loadBarPainted(progress.phase, width);
    if (progress.phase == LoadPhase::Reading && before < 0 && env_.hooks.EnableDownload)
        env_.hooks.EnableDownload(false);
    Pic_->update();
}

void frmPlot::PaintLoadRow(QPainter& painter, LoadPhase phase, bool withText)
{
    const int row = LoadRow(phase);
    const int room = std::max(Pic_->Image().width() - 2 * kProgressLeft, 0);
    if (withText) {
        QFont font(QStringLiteral("Verdana"));
        font.setPointSize(14);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(kProgressLeft, kProgressTextTop + row * kProgressRowPitch, room, Pic_->Image().height()),
                         Qt::AlignLeft | Qt::AlignTop, LoadPhaseText(phase));
    }
    const int barTop = kProgressBarTop + row * kProgressRowPitch;
    const int width = progressWidth_[static_cast<std::size_t>(phase)];
    painter.fillRect(QRect(QPoint(kProgressLeft, barTop), QPoint(kProgressLeft + width, barTop + kProgressBarHeight)),
                     kProgressColour);
}

void frmPlot::RetextLoadPicture()
{
    // Every stage shown so far, in the texts of the language now chosen.
    QImage& image = Pic_->Image();
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        for (const LoadPhase phase : {LoadPhase::Importing, LoadPhase::Reading, LoadPhase::Calculating})
            if (progressWidth_[static_cast<std::size_t>(phase)] >= 0)
                PaintLoadRow(painter, phase, true);
    }
    SetWait();
    Pic_->update();
}

void frmPlot::FillDayLists()
{
    const QSignalBlocker blockStart(coStart_), blockEnd(coEnd_), blockBar(hs_);
    coStart_->clear();
    coEnd_->clear();
    for (const data::ChartDay& day : doc_.Data()->DayList) {
        coStart_->addItem(Q(day.Text), day.Day);
        coEnd_->addItem(Q(day.Text), day.Day);
    }
    const int count = coStart_->count();
    coStart_->setCurrentIndex(count > 0 ? 0 : -1);
    coEnd_->setCurrentIndex(count - 1);
    hs_->setRange(0, std::max(count - 1, 0));
}

} // namespace chart
