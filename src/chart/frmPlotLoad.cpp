// The chart window's side of loading a file: the open dialog, the
// conversion of a CSV file or an Excel workbook into a measurement file,
// and reading the measurement file with its progress painted into the
// picture. The data layer reads and writes; this part shows progress,
// messages and the results in the window.

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QFile>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>

#include "chart/ChartLoad.h"
#include "chart/ChartWindowPicture.h"
#include "chart/frmPlot.h"
#include "data/CsvImport.h"
#include "data/ImportWriter.h"
#include "data/ReadRez.h"
#include "data/XlsImport.h"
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

// The reader's progress: where each phase writes its text and its bar.
struct ProgressRow {
    int textTop;
    int barTop;
};
constexpr ProgressRow kProgressRows[2] = {{8, 40}, {88, 120}};
constexpr int kProgressLeft = 10;
constexpr int kProgressBarHeight = 30;
const QColor kProgressColour(0, 0, 95);

// Esc pressed anywhere in the program while a workbook is read stops the
// read: the chart is not on the screen yet, so its own keys cannot.
class EscapeWatch final : public QObject {
public:
    EscapeWatch()
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(this);
    }
    bool Pressed() const { return pressed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            (static_cast<QKeyEvent*>(event)->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            pressed_ = true;
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool pressed_ = false;
};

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

// ------------------------------------------------------------------ imports

bool frmPlot::ConvertImport(bool workbook)
{
    // A source that is not there gets the missing-file message of the load.
    if (mExists::Exists(Bytes(chartFile_)) < 0)
        return true;
    const QString rez = workbook ? ConvXLS(chartFile_) : ConvCSV(chartFile_);
    if (impCount_ == 0 || rez.isEmpty())
        return false;
    chartFile_ = rez;
    return true;
}

QString frmPlot::ConvCSV(const QString& FileName)
{
    const shell::TimerHold hold = host_.HoldTimers();
    // The side bar shows while a CSV file is read, so its progress bar can
    // be seen.
    const bool shown = host_.QBshown();
    host_.SetQBshown(true);
    host_.QBset();
    const std::optional<data::ImportedSeries> series = ReadImport(false);
    const QString rez = series && series->ImpCount() > 0 ? WriteImport(FileName, *series) : QString();
    host_.SetQBshown(shown);
    host_.QBset();
    return rez;
}

QString frmPlot::ConvXLS(const QString& FileName)
{
    const shell::TimerHold hold = host_.HoldTimers();
    // The side bar keeps its state while a workbook is read.
    const bool shown = host_.QBshown();
    host_.SetQBshown(true);
    const std::optional<data::ImportedSeries> series = ReadImport(true);
    const QString rez = series && series->ImpCount() > 0 ? WriteImport(FileName, *series) : QString();
    host_.SetQBshown(shown);
    host_.QBset();
    return rez;
}

std::optional<data::ImportedSeries> frmPlot::ReadImport(bool workbook)
{
    using namespace shell::strLabels;
    const shell::StringLists& texts = host_.Texts();
    const QString previousState = env_.hooks.SetStateText
                                      ? env_.hooks.SetStateText(Q(texts[workbook ? ReadingExcel : ReadingCsv]))
                                      : QString();
    const data::ProgressSink progress = [this](std::size_t step, std::size_t total) {
        if (env_.hooks.PicBarPos)
            env_.hooks.PicBarPos(static_cast<std::int64_t>(total), static_cast<std::int64_t>(step));
        else
            YieldEvents();
    };
    const shell::PublicVars& vars = host_.Options().PublicVar;
    const data::CsvSettings csv{vars.CsvPreSuffix, vars.CsvSeparator};
    // The workbook is read by a child process: the window keeps answering
    // while it works, and Esc or a close of the chart ends it.
    const EscapeWatch escape;
    const auto keepReading = [this, &escape] {
        YieldEvents();
        return !escape.Pressed() && !closePending_ && !unloaded_;
    };
    data::Result<data::ImportedSeries> series =
        workbook ? data::ReadXLS(Bytes(chartFile_), env_.region, progress, keepReading)
                 : data::ReadCSV(Bytes(chartFile_), csv, env_.region, progress);
    if (env_.hooks.PicBarPos)
        env_.hooks.PicBarPos(0, 0);
    impCount_ = series ? series->ImpCount() : 0;
    if (!series) {
        // A CSV file that fails leaves the status line empty.
        ShowStateText(workbook ? previousState : QString());
        if (series.error().cancelled)
            return std::nullopt;
        platform::ui().MsgBox(ImportErrorText(texts, series.error()), platform::MsgStyle::Critical,
                              ImportErrorTitle(texts));
        return std::nullopt;
    }
    ShowStateText(previousState);
    YieldEvents();
    return std::move(series.value());
}

void frmPlot::ShowStateText(const QString& text)
{
    if (env_.hooks.SetStateText)
        env_.hooks.SetStateText(text);
}

QString frmPlot::WriteImport(const QString& FileName, const data::ImportedSeries& series)
{
    const auto [tempOffset, humiOffset] =
        env_.hooks.LoggerOffsets ? env_.hooks.LoggerOffsets() : std::pair<std::int16_t, std::int16_t>{0, 0};
    data::ImportTarget target = data::ChooseImportTarget(Bytes(FileName), MakeImportFolder);
    auto save = [&](const std::string& path) -> data::Result<std::string> {
        if (path.empty())
            return data::DataError{data::MessageList::strMsg, shell::strMsg::Error, Bytes(FileName),
                                   "No private temporary folder could be made."};
        return data::SaveREZ(path, series, tempOffset, humiOffset);
    };
    data::Result<std::string> saved = save(target.path);
    if (!saved && !target.temporary) {
        // The source's folder cannot be written (a read-only medium, another
        // user's folder): the chart's own temporary folder takes the file.
        target = {MakeImportFolder(), true};
        if (!target.path.empty())
            target.path += mExtractFile::ExtractFile(data::ImportRezName(Bytes(FileName)));
        saved = save(target.path);
    }
    if (!saved) {
        if (target.temporary)
            DeleteTempImport(target.path);
        const shell::StringLists& texts = host_.Texts();
        platform::ui().MsgBox(ImportErrorText(texts, saved.error()), platform::MsgStyle::Critical,
                              ImportErrorTitle(texts));
        return {};
    }
    if (target.temporary)
        tempRezFile_ = FromBytes(target.path);
    return FromBytes(target.path);
}

// ------------------------------------------------------- reading the file

bool frmPlot::ReadREZ()
{
    EnableButtons(false);
    EnableMenus(false);
    const shell::TimerHold hold = host_.HoldTimers();
    host_.SetMousePointer(kPointerArrowHourglass);
    setCursor(Qt::BusyCursor);
    Pic_->setCursor(Qt::BusyCursor);
    progressWidth_[0] = progressWidth_[1] = -1;
    if (subWindow_) {
        const QString name = FromBytes(mExtractFile::ExtractFile(Bytes(chartFile_)));
        if (!name.isEmpty())
            subWindow_->setWindowTitle(name);
    }

    const data::ReadRezProgress progress{
        [this](std::size_t done, std::size_t total) { PaintReadProgress(0, done, total); },
        [this](std::size_t done, std::size_t total) { PaintReadProgress(1, done, total); }};
    data::Result<data::ChartData> read = data::ReadREZ(Bytes(chartFile_), env_.region, progress);
    const bool loaded = read.ok();
    if (loaded) {
        data_ = std::move(read.value());
        FillDayLists();
        if (const QString skipped = SkippedReadingsText(host_.Texts(), *data_); !skipped.isEmpty())
            platform::ui().MsgBox(chartFile_ + QStringLiteral("\n\n") + skipped,
                                  platform::MsgStyle::Information, LoadMessageTitle(MainCaption()));
    } else {
        platform::ui().MsgBox(ReadErrorText(host_.Texts(), read.error()), platform::MsgStyle::Critical,
                              LoadMessageTitle(MainCaption()));
    }

    setCursor(Qt::ArrowCursor);
    Pic_->setCursor(Qt::ArrowCursor);
    EnableButtons(true);
    EnableMenus(true);
    host_.SetMousePointer(kPointerDefault);
    return loaded;
}

void frmPlot::PaintReadProgress(int phase, std::size_t done, std::size_t total)
{
    QImage& image = Pic_->Image();
    const ProgressRow row = kProgressRows[phase];
    const int room = std::max(image.width() - 2 * kProgressLeft, 0);
    const int width = total == 0 ? 0 : static_cast<int>(static_cast<double>(done) * room / static_cast<double>(total));
    const bool first = progressWidth_[phase] < 0;
    if (!first && width == progressWidth_[phase])
        return;
    progressWidth_[phase] = width;
    {
        QPainter painter(&image);
        if (first) {
            QFont font(QStringLiteral("Verdana"));
            font.setPointSize(14);
            font.setBold(true);
            painter.setFont(font);
            const shell::StringLists& texts = host_.Texts();
            QString text = phase == 0 ? Q(texts[shell::strLabels::LoadingRecords])
                                            .replace(QLatin1Char('#'), QString::number(total))
                                      : Q(texts[shell::strLabels::CalculatingData]);
            painter.drawText(QRect(kProgressLeft, row.textTop, room, image.height()), Qt::AlignLeft | Qt::AlignTop,
                             text);
        }
        painter.fillRect(QRect(QPoint(kProgressLeft, row.barTop), QPoint(kProgressLeft + width, row.barTop + kProgressBarHeight)),
                         kProgressColour);
    }
    if (phase == 0 && env_.hooks.EnableDownload)
        env_.hooks.EnableDownload(false);
    Pic_->update();
    YieldEvents();
}

void frmPlot::FillDayLists()
{
    const QSignalBlocker blockStart(coStart_), blockEnd(coEnd_), blockBar(hs_);
    coStart_->clear();
    coEnd_->clear();
    for (const data::ChartDay& day : data_->DayList) {
        coStart_->addItem(Q(day.Text), day.Day);
        coEnd_->addItem(Q(day.Text), day.Day);
    }
    const int count = coStart_->count();
    coStart_->setCurrentIndex(count > 0 ? 0 : -1);
    coEnd_->setCurrentIndex(count - 1);
    hs_->setRange(0, std::max(count - 1, 0));
}

} // namespace chart
