#pragma once
// The chart window: a view of one chart document (ChartDocument: the
// file's readings, the days in view and the chart's unit) in a sub-window
// of the main window's multiple-document area. It chooses its file and
// starts loading it (frmPlotLoad.cpp); the load runs off the window thread
// and its progress and outcome come back as events, so the window exists,
// shows the progress and can be closed meanwhile (closing cancels the
// load). It lays its controls out and redraws about a second after the
// last size change (frmPlotLayout.cpp), and turns what the person does with
// the date lists, paging boxes and scroll bar into the document's view,
// which it draws (frmPlotView.cpp). A drawing is a call that returns an
// image (the renderer's, ChartRenderer.h); the window thread never lets
// other events run in the middle of anything, so nothing re-enters.

#include <QMdiSubWindow>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

#include "chart/model/ChartDocument.h"
#include "chart/model/ChartLoadJob.h"
#include "chart/model/ChartPaging.h"
#include "chart/render/ChartRenderer.h"
#include "chart/render/ChartTypes.h"
#include "chart/ChartWindowEnvironment.h"
#include "chart/ChartWindowInputs.h"
#include "chart/model/RangeSelection.h"
#include "chart/render/ReadOut.h"
#include "chart/ReadOutOverlay.h"
#include "data/ChartData.h"
#include "platform/Seams.h"
#include "shell/FrameChartSeam.h"
#include "shell/HoldCount.h"

class QCheckBox;
class QMouseEvent;
class clsPrintDialog;
class QComboBox;
class QFrame;
class QLabel;
class QPainter;
class QPushButton;
class QScrollBar;

namespace data {
struct ImportedSeries;
}

namespace chart {

class ChartWindowPicture;

class frmPlot final : public QWidget, public shell::ChartCommands {
    Q_OBJECT
public:
    frmPlot(shell::MainHost& host, const ChartWindowEnvironment& environment, QWidget* parent = nullptr);
    ~frmPlot() override;

    // --- life cycle -----------------------------------------------------------
    // The load up to the moment the window appears: the file handed over
    // (empty: the open dialog asks for one), its conversion when it is a CSV
    // file or a workbook, and the test that it exists. False: the chart does
    // not open; the user has been told why where there is something to tell.
    // True: the load has started (off the window thread).
    bool Form_Load(const QString& handedOver);
    // The window this chart lives in (set by whoever wraps it).
    void SetSubWindow(QMdiSubWindow* window);
    QMdiSubWindow* SubWindow() const { return subWindow_; }

    // Switches the main window's chart menus and the Download button.
    void EnableMenus(bool state);
    void EnableChartMenus(bool state);
    // The busy sign ("Please wait"): placed in the middle of the picture,
    // shown or hidden.
    void SetWait();
    void ShowWait(bool state);

    // The file is being loaded (its window shows the progress).
    bool Loading() const { return loadJob_ != nullptr; }

    // --- layout -----------------------------------------------------------------
    void Form_Resize();
    void FrmResize();
    // The delayed redraw the countdown ends in.
    void Resize();
    void SetLabels();
    void EnableButtons(bool state);
    void Timer2_Timer();

    // --- view range and paging -------------------------------------------------
    // Shows the document's days in the controls and draws them when they
    // changed.
    void ViewChanged(bool changed);
    void ckDWM_Click(int index);
    void cbAll_Click();
    void coStart_Change();
    void coEnd_Change();
    void hs_Change();

    // --- the mouse on the picture: read-out and range selection ----------------
    // Positions are pixels of the picture; shiftOnly: Shift and no other
    // modifier key.
    void Pic_MouseDown(MouseButton button, QPoint position);
    void Pic_MouseMove(QPoint position);
    void Pic_MouseUp(MouseButton button, bool shiftOnly, QPoint position);
    // What lies over the picture now, and the text last composed for the box.
    const ReadOutOverlayState& Overlay() const { return overlay_; }
    const std::string& ReadOutText() const { return readOutText_; }

    // --- the main window's commands ---------------------------------------------
    void SetSE() override;
    void SetTempC(bool MnuSet) override;
    void SetTempF(bool MnuSet) override;
    std::optional<shell::ChartFileOffsets> FileOffsets() const override;
    bool UpdateOffset(std::int16_t TempOffset, std::int16_t HumiOffset) override;
    void SaveImage() override;
    void CopyImage() override;
    void ChartPrint() override;
    void Relabel() override;

    // --- what the chart holds, for the drawings of export, print and read-out --
    const QString& ChartFile() const { return chartFile_; }
    bool FileHandedOver() const { return fileHandedOver_; }
    const QString& TempRezFile() const { return tempRezFile_; }
    std::size_t ImpCount() const { return impCount_; }
    bool ChartReady() const { return chartReady_; }
    bool ChartInactive() const { return chartInactive_; }
    int ResizeCount() const { return resizeCount_; }
    const data::ChartData* Data() const { return doc_.Data(); }
    const ChartDocument& Document() const { return doc_; }
    const ChartView& View() const { return view_; }
    const PlotRect& Plot() const { return plot_; }
    const ChartPalette& Palette() const { return palette_; }
    const ChartTexts& Texts() const { return texts_; }
    const ChartCaptions& Captions() const { return captions_; }
    TempUnit Unit() const { return doc_.Unit(); }
    const std::string& UnitText() const { return doc_.UnitText(); }
    ChartRenderer& Renderer() { return renderer_; }
    const ReadOutTables& ReadOut() const { return readOut_; }
    ChartWindowPicture* Pic() const { return Pic_; }
    // The inputs of a drawing of the current view on a target of setup.
    ChartInputs Inputs(const DrawSetup& setup) const;
    // Drawings of the screen picture done so far.
    int Redraws() const { return redraws_; }
    // The page that ChartPrint sends to the printer, drawn with painter,
    // active on the printer or on any device whose resolution maps the
    // page (an image of the page, for instance).
    DrawResult DrawPrintedPage(QPainter& painter);
    shell::MainHost& Host() const { return host_; }
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The main window's mouse pointers (MainHost::SetMousePointer).
    static constexpr int kPointerDefault = 0;
    static constexpr int kPointerArrowHourglass = 13;

    // frmPlot.cpp: life cycle
    friend class frmPlotFactory;
    void StartLoading(ChartFileKind kind);
    void LoadProgressed(const LoadProgress& progress);
    void LoadEnded(LoadOutcome outcome);
    bool TakeLoadedFile(LoadOutcome& outcome);
    void EndLoadDisplay();
    void Form_QueryUnload();
    void Form_Activate();
    void Form_Deactivate();
    void Appeared();
    void AreaActivated(QMdiSubWindow* window);
    void RequestClose();
    bool ChartKeyEvent(QKeyEvent& event);
    QString MainCaption() const;
    // frmPlotLoad.cpp: choosing, converting and reading the file
    QString AskForFile();
    ChartLoadRequest LoadRequest(ChartFileKind kind) const;
    bool ImportFailed(const LoadOutcome& outcome);
    void SaveLastOpenPath();
    // The file's name as the window's title.
    void ShowFileName();
    void ShowLoadStarted();
    void LoadQuietTick();
    void ShowLoadBusy(bool state);
    int LoadRow(LoadPhase phase) const;
    void PaintLoadProgress(const LoadProgress& progress);
    void PaintLoadRow(QPainter& painter, LoadPhase phase, bool withText);
    void RetextLoadPicture();
    QString LoadPhaseText(LoadPhase phase) const;
    void FillDayLists();
    // frmPlotLayout.cpp: the controls and their places
    void BuildControls();
    void PlaceControls();
    void PlaceControlBar();
    void ControlBarChanged();
    // frmPlotView.cpp
    void ShowDays();
    void DrawView();
    void DrawPicture();
    void ConnectViewControls();
    void SetTemp(TempUnit unit, bool MnuSet);
    // frmPlotMouse.cpp
    void ConnectMouse();
    bool InsidePlot(QPoint position) const;
    void HideReadOut();
    void ShowOverlay(const ReadOutOverlayState& next);
    // frmPlotExport.cpp: image export, clipboard and printing
    bool MayExport();
    QImage DrawExportImage(QSize size);
    bool PrintChart();
    void ShowNote(const std::string& text);
    void ShowError(const QString& text);

    shell::MainHost& host_;
    ChartWindowEnvironment env_;
    QPointer<QMdiSubWindow> subWindow_;

    // Controls (objectName = the control's name).
    QFrame* Frame_ = nullptr;
    QFrame* FrameDate_ = nullptr;
    QLabel* lbStart_ = nullptr;
    QComboBox* coStart_ = nullptr;
    QComboBox* coEnd_ = nullptr;
    QPushButton* cbAll_ = nullptr;
    QFrame* FrameIntervall_ = nullptr;
    QLabel* lbInterval_ = nullptr;
    std::array<QCheckBox*, 3> ckDWM_{};
    ChartWindowPicture* Pic_ = nullptr;
    QScrollBar* hs_ = nullptr;
    std::unique_ptr<platform::PeriodicTimer> Timer2_;

    // The file.
    QString chartFile_;
    bool fileHandedOver_ = false;
    QString tempRezFile_;
    std::size_t impCount_ = 0;
    ChartDocument doc_;

    // Loading: the job, and whether it imports (its bar comes first).
    std::unique_ptr<ChartLoadJob> loadJob_;
    bool importing_ = false;
    std::array<int, 3> progressWidth_{};  // of each load phase's bar; -1: not shown yet
    std::array<std::size_t, 3> progressTotal_{};  // what each phase shown counts to
    LoadPhase lastLoadPhase_ = LoadPhase::Reading;  // the phase heard of last
    int loadQuietTicks_ = 0;  // Timer2 ticks since the load last told anything

    // State.
    bool chartReady_ = false;
    bool chartInactive_ = false;
    int resizeCount_ = 0;
    bool unloaded_ = false;
    int redraws_ = 0;

    // Drawing.
    ChartRenderer renderer_;
    ReadOutTables readOut_;
    ChartPalette palette_;
    ChartTexts texts_;
    ChartCaptions captions_;
    ChartView view_;
    PlotRect plot_;

    // The read-out and the range being dragged.
    RangeSelection selection_;
    ReadOutOverlayState overlay_;
    ReadOutBoxStyle overlayStyle_;
    std::string readOutText_;

    std::unique_ptr<clsPrintDialog> prtDlg_;
};

} // namespace chart
