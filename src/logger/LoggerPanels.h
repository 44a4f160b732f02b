#pragma once
// The panels of the logger side bar, stacked from the top of the strip:
// device information (`FrameInfo`), recording data (`FrameData`), the REZ
// 128 control panel (`FrameControl`) or in its place the REZ 500 one
// (`FrameControl5`); pinned to the bottom the data folder (`FrameDir`) and
// the progress bar (`FrameBar`). Every control carries its name as Qt
// objectName, and its built-in caption and tooltip from the main window's
// text table, so a language applies to it by name.

#include <QFrame>
#include <QLineEdit>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace logger {

class ActivityLamp;
class ClockFace;
class PercentBar;
class ProgressStrip;

// A side-bar panel.
class SideBarPanel : public QFrame {
    Q_OBJECT
public:
    explicit SideBarPanel(const char* name, QWidget* parent);
};

class FrameInfo final : public SideBarPanel {
    Q_OBJECT
public:
    explicit FrameInfo(QWidget* parent = nullptr);
    QLabel *lbSerialNumber, *lbDeviceID, *lbManufacturer, *lbDescription;
    QLineEdit *tSerial, *tDeviceID;
    QLabel *lManufacturer, *lDescription;
};

class FrameData final : public SideBarPanel {
    Q_OBJECT
public:
    explicit FrameData(QWidget* parent = nullptr);
    QLabel *lbStatus, *lState;
    QLabel *lbRecords, *lRecords, *lDays;
    PercentBar* pPrz;
    QLabel* lPrz;
    QLabel *lbStartDate, *lStartDate, *lStartTime;
    QLabel *lbEndDate, *lbSavePoint, *lEndDate, *lEndTime;
    QLabel *lbCurDate, *lCurDate, *lCurTime;
    QWidget* pData;
    ActivityLamp* pBuf[2];
    QLabel *lbSysDate, *lSysDate, *lSysTime;
    ClockFace* lTimer;
    QLabel *lbInterval, *lInterval, *lbRecMode, *lMode;
};

class FrameControl final : public SideBarPanel {
    Q_OBJECT
public:
    explicit FrameControl(QWidget* parent = nullptr);
    QPushButton *cbStart, *cbStop, *cbDownload;
    QFrame *FrameInterval, *FrameMode;
    QLabel *lbFInterval, *lbFMode;
    QRadioButton *opInterval1, *opInterval5, *opModeT, *opModeTH;
    QLabel *lbMaxRecordDays, *lMaxRecordDays;
};

class FrameControl5 final : public SideBarPanel {
    Q_OBJECT
public:
    explicit FrameControl5(QWidget* parent = nullptr);
    QFrame* pDownload5;  // the coloured picture behind the download button
    QPushButton *cbDownload5, *cbClear5;
    QFrame *FrameInterval5, *FrameMode5;
    QLabel *lbFInterval5, *lbFMode5;
    QRadioButton *opInterval10, *opInterval60, *opInterval300, *opMode5T, *opMode5TH;
    QLabel *lbMaxRecordDays5, *lMaxRecordDays5, *lbBatt, *llBatt;
};

// The data-folder field: the caret goes to the end when it gets the focus
// and back to the start when it loses it (the beginning of a long path
// stays visible); a double click is reported.
class DirField final : public QLineEdit {
    Q_OBJECT
public:
    explicit DirField(QWidget* parent = nullptr);
signals:
    void doubleClicked();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class FrameDir final : public SideBarPanel {
    Q_OBJECT
public:
    explicit FrameDir(QWidget* parent = nullptr);
    QLabel* lbSaveAs;
    DirField* tDir;
    QPushButton* cbDir;
    QCheckBox* ckDir;
};

class FrameBar final : public SideBarPanel {
    Q_OBJECT
public:
    explicit FrameBar(QWidget* parent = nullptr);
    ProgressStrip* PicBar;
};

// Shows an option button selected or not; "none selected" lifts the
// group's exclusivity for a moment. A button set here sends no click.
void ShowSelected(QRadioButton* option, bool selected);

// A side-bar control's caption in the language applied now, as a label
// shows it (texts such as the issuance register's first line take it).
QString LanguageCaption(const char* name);

} // namespace logger
