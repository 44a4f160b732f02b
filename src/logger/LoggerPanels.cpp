/*
 * Builds the logger side-bar panels and the small widget helpers they share. Each panel
 * constructor creates its controls through helpers that set the Qt objectName, read the built-in
 * caption and tooltip from the main window's text table under that same name, and then place the
 * controls in a grid or a column of rows. FrameData fixes the minimum widths of its date and time
 * labels and keeps space for widgets that come and go, so the side bar is measured the same way
 * whether they show or not. DirField moves the caret on focus changes and reports double clicks.
 * ShowSelected and LanguageCaption serve callers outside the panels.
 */
#include "logger/LoggerPanels.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "logger/SideBarWidgets.h"
#include "shell/ControlTexts.h"
#include "shell/Language.h"

namespace logger {

namespace {

// Returns null when the main window's texts have no control of that name; CaptionOf and TooltipOf
// turn that case into an empty string.
const shell::ControlText* TextOf(const char* name)
{
    return shell::FindControl(shell::TextWindow::Main, name);
}

// The caption is converted using its stored length, so it needs no terminating zero.
QString CaptionOf(const char* name)
{
    const auto* control = TextOf(name);
    return control ? QString::fromUtf8(control->caption.data(), static_cast<qsizetype>(control->caption.size()))
                   : QString();
}

QString TooltipOf(const char* name)
{
    const auto* control = TextOf(name);
    return control ? QString::fromUtf8(control->tooltip.data(), static_cast<qsizetype>(control->tooltip.size()))
                   : QString();
}

// The tooltip is set even when the table has none, which leaves the widget with an empty tooltip.
// The same pointer is returned so the call can wrap a `new` expression.
template <typename W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setToolTip(TooltipOf(name));
    return widget;
}

// A caption label from the text table, shown as a label shows an access key.
QLabel* Caption(QWidget* parent, const char* name)
{
    auto* label = Named(new QLabel(parent), name);
    label->setText(QString::fromStdString(shell::Language::LabelText(CaptionOf(name).toStdString())));
    return label;
}

// A caption beside a value, in a softer tone than the value it names.
QLabel* SoftCaption(QWidget* parent, const char* name)
{
    QLabel* label = Caption(parent, name);
    QPalette soft = label->palette();
    const QColor text = soft.color(QPalette::WindowText), ground = soft.color(QPalette::Window);
    // Each channel is three fifths text and two fifths background, with the division truncating.
    // For example, text 0 on a background of 240 gives (0*3 + 240*2)/5 = 96.
    soft.setColor(QPalette::WindowText, QColor((text.red() * 3 + ground.red() * 2) / 5,
                                               (text.green() * 3 + ground.green() * 2) / 5,
                                               (text.blue() * 3 + ground.blue() * 2) / 5));
    label->setPalette(soft);
    return label;
}

// A label the program fills (empty at design time).
QLabel* Value(QWidget* parent, const char* name)
{
    auto* label = Named(new QLabel(parent), name);
    // The value can be neither selected nor copied with the mouse.
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

QPushButton* Button(QWidget* parent, const char* name)
{
    auto* button = Named(new QPushButton(CaptionOf(name), parent), name);
    // Without this, a focused button could become the default button that Enter presses when the
    // panel sits inside a dialog.
    button->setAutoDefault(false);
    return button;
}

QRadioButton* Option(QWidget* parent, const char* name)
{
    return Named(new QRadioButton(CaptionOf(name), parent), name);
}

// The control panels give their own columns the same 7/5 margins, so all panel edges line up.
QGridLayout* Grid(QWidget* panel)
{
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(7, 5, 7, 5);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    return grid;
}

// A column of option buttons under their caption (`FrameInterval`, ...).
QFrame* OptionGroup(QWidget* parent, const char* name, QLabel* caption, std::initializer_list<QRadioButton*> options)
{
    // Qt makes auto-exclusive option buttons exclude only their siblings. Reparenting each group's
    // buttons into their own frame therefore makes the interval choice and the mode choice
    // independent of each other.
    auto* group = new QFrame(parent);
    group->setObjectName(QString::fromLatin1(name));
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    caption->setParent(group);
    QFont font = caption->font();
    font.setBold(true);
    caption->setFont(font);
    column->addWidget(caption);
    for (QRadioButton* option : options) {
        option->setParent(group);
        column->addWidget(option);
    }
    // When the neighbouring group is taller, this group's buttons stay at the top instead of
    // spreading out.
    column->addStretch(1);
    return group;
}

QHBoxLayout* Row(std::initializer_list<QWidget*> widgets)
{
    // The row has no parent; the caller adds it to a layout, which takes ownership of it.
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    return row;
}

} // namespace

SideBarPanel::SideBarPanel(const char* name, QWidget* parent) : QFrame(parent)
{
    setObjectName(QString::fromLatin1(name));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    // Each panel paints its own background, so a palette change reaches the whole panel.
    setAutoFillBackground(true);
}

FrameInfo::FrameInfo(QWidget* parent) : SideBarPanel("FrameInfo", parent)
{
    lbSerialNumber = SoftCaption(this, "lbSerialNumber");
    tSerial = Named(new QLineEdit(this), "tSerial");
    tSerial->setReadOnly(true);
    lbDeviceID = SoftCaption(this, "lbDeviceID");
    tDeviceID = Named(new QLineEdit(this), "tDeviceID");
    lbManufacturer = SoftCaption(this, "lbManufacturer");
    lManufacturer = Value(this, "lManufacturer");
    lbDescription = SoftCaption(this, "lbDescription");
    lDescription = Value(this, "lDescription");

    auto* grid = Grid(this);
    grid->addWidget(lbSerialNumber, 0, 0);
    grid->addWidget(tSerial, 0, 1);
    grid->addWidget(lbDeviceID, 1, 0);
    grid->addWidget(tDeviceID, 1, 1);
    grid->addWidget(lbManufacturer, 2, 0);
    grid->addWidget(lManufacturer, 2, 1);
    grid->addWidget(lbDescription, 3, 0);
    grid->addWidget(lDescription, 3, 1);
    grid->setColumnStretch(1, 1);
}

FrameData::FrameData(QWidget* parent) : SideBarPanel("FrameData", parent)
{
    lbStatus = SoftCaption(this, "lbStatus");
    lState = Value(this, "lState");
    QFont bold = lState->font();
    bold.setBold(true);
    lState->setFont(bold);

    lbRecords = SoftCaption(this, "lbRecords");
    lRecords = Value(this, "lRecords");
    pPrz = new PercentBar(this);
    lPrz = pPrz->lPrz();
    lDays = Value(this, "lDays");
    lDays->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    lbStartDate = SoftCaption(this, "lbStartDate");
    lStartDate = Value(this, "lStartDate");
    lStartTime = Value(this, "lStartTime");
    lbEndDate = SoftCaption(this, "lbEndDate");
    lbSavePoint = SoftCaption(this, "lbSavePoint");
    lbSavePoint->hide();  // shown instead of lbEndDate while a REZ 500 records
    lEndDate = Value(this, "lEndDate");
    lEndTime = Value(this, "lEndTime");
    lbCurDate = SoftCaption(this, "lbCurDate");
    lCurDate = Value(this, "lCurDate");
    lCurTime = Value(this, "lCurTime");
    lbSysDate = SoftCaption(this, "lbSysDate");
    lSysDate = Value(this, "lSysDate");
    lSysTime = Value(this, "lSysTime");
    lbInterval = SoftCaption(this, "lbInterval");
    lInterval = Value(this, "lInterval");
    lbRecMode = SoftCaption(this, "lbRecMode");
    lMode = Value(this, "lMode");

    // The two transfer lamps of a REZ 500 connection.
    pData = new QWidget(this);
    pData->setObjectName(QStringLiteral("pData"));
    auto* lamps = new QHBoxLayout(pData);
    lamps->setContentsMargins(0, 0, 0, 0);
    lamps->setSpacing(2);
    // Index 0 is the transmit lamp and index 1 the receive lamp; the tooltips follow that order.
    const char* tips[2] = {" TX ", " RX "};
    for (int i = 0; i < 2; ++i) {
        pBuf[i] = new ActivityLamp(pData);
        pBuf[i]->setObjectName(QStringLiteral("pBuf_%1").arg(i));
        pBuf[i]->setToolTip(QString::fromLatin1(tips[i]));
        lamps->addWidget(pBuf[i]);
    }
    pData->hide();

    lTimer = new ClockFace(this);
    lTimer->hide();  // shown while the scheduler is on

    // Dates and times need their whole width: a side bar measured on empty
    // labels would cut the year off.
    for (QLabel* date : {lStartDate, lEndDate, lCurDate, lSysDate})
        date->setMinimumWidth(date->fontMetrics().horizontalAdvance(QStringLiteral("Wed, 12-31-2026")) + 2);
    for (QLabel* time : {lStartTime, lEndTime, lCurTime, lSysTime})
        time->setMinimumWidth(time->fontMetrics().horizontalAdvance(QStringLiteral("12:59:59 PM")) + 2);
    // The lamps and the scheduler's clock come and go; their column keeps
    // its width, so the side bar is measured with it.
    for (QWidget* sometimes : {pData, static_cast<QWidget*>(lTimer)}) {
        QSizePolicy policy = sometimes->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        sometimes->setSizePolicy(policy);
    }

    auto* grid = Grid(this);
    grid->addWidget(lbStatus, 0, 0);
    // The state spans columns 1 to 3 and so may use the width that the date, time and lamp columns
    // share.
    grid->addWidget(lState, 0, 1, 1, 3);
    grid->addWidget(lbRecords, 1, 0);
    auto* records = Row({lRecords, pPrz, lDays});
    // Item 1 is the percent bar, so it takes any width the record count and the days leave over.
    records->setStretch(1, 1);
    grid->addLayout(records, 1, 1, 1, 3);
    grid->addWidget(lbStartDate, 2, 0);
    grid->addWidget(lStartDate, 2, 1);
    grid->addWidget(lStartTime, 2, 2);
    grid->addWidget(lbEndDate, 3, 0);
    // Both captions sit in the same cell, so showing one and hiding the other swaps the text
    // without moving the row.
    grid->addWidget(lbSavePoint, 3, 0);
    grid->addWidget(lEndDate, 3, 1);
    grid->addWidget(lEndTime, 3, 2);
    grid->addWidget(lbCurDate, 4, 0);
    grid->addWidget(lCurDate, 4, 1);
    grid->addWidget(lCurTime, 4, 2);
    // Column 3 holds only the lamps and the scheduler's clock. Because both keep their size when
    // hidden, the column's width stays fixed.
    grid->addWidget(pData, 4, 3, Qt::AlignRight);
    grid->addWidget(lbSysDate, 5, 0);
    grid->addWidget(lSysDate, 5, 1);
    grid->addWidget(lSysTime, 5, 2);
    grid->addWidget(lTimer, 5, 3, Qt::AlignRight);
    grid->addWidget(lbInterval, 6, 0);
    grid->addWidget(lInterval, 6, 1, 1, 3);
    grid->addWidget(lbRecMode, 7, 0);
    grid->addWidget(lMode, 7, 1, 1, 3);
    // The time column absorbs any extra width, so the captions and dates keep their measured
    // widths.
    grid->setColumnStretch(2, 1);
    // Rows whose labels are still empty keep their height, so the panel does not jump when values
    // arrive.
    for (int row = 0; row < 8; ++row)
        grid->setRowMinimumHeight(row, 16);
}

FrameControl::FrameControl(QWidget* parent) : SideBarPanel("FrameControl", parent)
{
    cbStart = Button(this, "cbStart");
    cbStop = Button(this, "cbStop");
    cbDownload = Button(this, "cbDownload");
    lbFInterval = Caption(this, "lbFInterval");
    opInterval1 = Option(this, "opInterval1");
    opInterval5 = Option(this, "opInterval5");
    lbFMode = Caption(this, "lbFMode");
    opModeT = Option(this, "opModeT");
    opModeTH = Option(this, "opModeTH");
    // Each group is a separate frame, so the interval buttons and the mode buttons form two
    // separate exclusive sets.
    FrameInterval = OptionGroup(this, "FrameInterval", lbFInterval, {opInterval1, opInterval5});
    FrameMode = OptionGroup(this, "FrameMode", lbFMode, {opModeT, opModeTH});
    lbMaxRecordDays = SoftCaption(this, "lbMaxRecordDays");
    lMaxRecordDays = Value(this, "lMaxRecordDays");
    lMaxRecordDays->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(7, 5, 7, 5);
    column->setSpacing(3);
    column->addLayout(Row({cbStart, cbStop, cbDownload}));
    auto* options = Row({FrameInterval, FrameMode});
    options->setStretch(1, 1);
    column->addLayout(options);
    column->addLayout(Row({lbMaxRecordDays, lMaxRecordDays}));
}

FrameControl5::FrameControl5(QWidget* parent) : SideBarPanel("FrameControl5", parent)
{
    // The frame is the parent of the download button and fills its own background. Its 2-pixel
    // margin leaves the frame's colour visible around the button; ResetDownloadColour restores
    // this frame's palette to the panel's.
    pDownload5 = new QFrame(this);
    pDownload5->setObjectName(QStringLiteral("pDownload5"));
    pDownload5->setAutoFillBackground(true);
    cbDownload5 = Button(pDownload5, "cbDownload5");
    auto* behind = new QHBoxLayout(pDownload5);
    behind->setContentsMargins(2, 2, 2, 2);
    behind->addWidget(cbDownload5);
    cbClear5 = Button(this, "cbClear5");

    lbFInterval5 = Caption(this, "lbFInterval5");
    opInterval10 = Option(this, "opInterval10");
    opInterval60 = Option(this, "opInterval60");
    opInterval300 = Option(this, "opInterval300");
    lbFMode5 = Caption(this, "lbFMode5");
    opMode5T = Option(this, "opMode5T");
    opMode5TH = Option(this, "opMode5TH");
    FrameInterval5 = OptionGroup(this, "FrameInterval5", lbFInterval5, {opInterval10, opInterval60, opInterval300});
    FrameMode5 = OptionGroup(this, "FrameMode5", lbFMode5, {opMode5T, opMode5TH});
    lbMaxRecordDays5 = SoftCaption(this, "lbMaxRecordDays5");
    lMaxRecordDays5 = Value(this, "lMaxRecordDays5");
    lMaxRecordDays5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbBatt = SoftCaption(this, "lbBatt");
    llBatt = Value(this, "llBatt");
    llBatt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(7, 5, 7, 5);
    column->setSpacing(3);
    auto* buttons = Row({pDownload5, cbClear5});
    // The download area gets two thirds of the row's spare width and the clear button one third.
    buttons->setStretch(0, 2);
    buttons->setStretch(1, 1);
    column->addLayout(buttons);
    auto* options = Row({FrameInterval5, FrameMode5});
    options->setStretch(1, 1);
    column->addLayout(options);
    column->addLayout(Row({lbMaxRecordDays5, lMaxRecordDays5}));
    column->addLayout(Row({lbBatt, llBatt}));
}

DirField::DirField(QWidget* parent) : QLineEdit(parent) {}

void DirField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // After Qt's own handling, which may select the text on a Tab focus.
    QTimer::singleShot(0, this, [this] {
        deselect();
        // Passing false moves the caret without extending a selection.
        end(false);
    });
}

void DirField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // This runs synchronously, after the base handler. Deselecting first lets home(false) show the
    // start of a long path with nothing selected.
    deselect();
    home(false);
}

void DirField::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    // The signal is emitted after the base handler has done its own double-click selection.
    emit doubleClicked();
}

FrameDir::FrameDir(QWidget* parent) : SideBarPanel("FrameDir", parent)
{
    lbSaveAs = SoftCaption(this, "lbSaveAs");
    tDir = Named(new DirField(this), "tDir");
    cbDir = Button(this, "cbDir");
    // The button's fixed width leaves all remaining width in column 0 to the path field.
    cbDir->setFixedWidth(30);
    ckDir = Named(new QCheckBox(CaptionOf("ckDir"), this), "ckDir");

    auto* grid = Grid(this);
    grid->addWidget(lbSaveAs, 0, 0, 1, 2);
    grid->addWidget(tDir, 1, 0);
    grid->addWidget(cbDir, 1, 1);
    grid->addWidget(ckDir, 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);
}

FrameBar::FrameBar(QWidget* parent) : SideBarPanel("FrameBar", parent)
{
    // The bar has neither a frame nor margins, so the strip fills the whole panel.
    setFrameShape(QFrame::NoFrame);
    PicBar = new ProgressStrip(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(PicBar);
}

void ShowSelected(QRadioButton* option, bool selected)
{
    // When the button already shows the wanted state, returning early avoids touching the group's
    // exclusivity at all.
    if (option->isChecked() == selected)
        return;
    const bool exclusive = option->autoExclusive();
    // In an auto-exclusive group, Qt refuses to uncheck the checked button. Exclusivity is lifted
    // only around the change and then restored to its previous value, so callers that had it off
    // keep it off.
    option->setAutoExclusive(false);
    option->setChecked(selected);
    option->setAutoExclusive(exclusive);
}

QString LanguageCaption(const char* name)
{
    using namespace shell::Language;
    // The first non-menu line that names this control wins. Only that line is resolved against the
    // current table; its translated caption is used when there is one, and otherwise the line's
    // own caption.
    for (const LangLine& line : LangDefMain()) {
        if (!line.control || line.control->name != name || line.control->kind == shell::ControlKind::Menu)
            continue;
        const std::vector<TextUpdate> updates = ResolveTexts({line}, CurrentTable());
        const std::string caption = !updates.empty() && updates[0].caption ? *updates[0].caption : line.caption;
        return QString::fromStdString(LabelText(caption));
    }
    // When no language line names the control, the caption comes from the built-in text table
    // instead, which gives an empty string for an unknown name.
    return QString::fromStdString(LabelText(CaptionOf(name).toStdString()));
}

} // namespace logger
