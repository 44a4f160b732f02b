// The offset dialog and the Chart menu's offset item: which offsets it
// shows, and where OK writes them (the active chart's file, the connected
// logger's device-ID entry, both, or neither).

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "shell/StringTables.h"
#include "shell/dialog_runner_support.h"
#include "shell/frame_test_support.h"
#include "mainwindow/frmOffset.h"

using namespace shell;

namespace {

// Shared by every test in this file; it is built before the first test runs and lives until the
// program ends.
const frametest::IsolatedUser kUser;

// Gives a placeholder that names the missing label instead of null, so a failed EXPECT_EQ shows
// which label was absent rather than crashing.
QString LabelText(QDialog& dialog, const char* name)
{
    auto* label = dialog.findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

// Precondition: the dialog holds a QScrollBar of that object name, because findChild's result is
// used without a check.
void SetSlider(QDialog& dialog, const char* name, int value)
{
    dialog.findChild<QScrollBar*>(QLatin1String(name))->setValue(value);
}

TEST(OffsetDialogTest, ShowsTenthsWithTheirUnitsAndKeepsThemOnlyOnOk)
{
    StringLists texts;
    // Offsets are in tenths: {-250, 250} shows as "-25.0 °C" and "25.0 %rH". An empty result means
    // the dialog's values were dropped.
    struct Case {
        OffsetPair start;
        const char* actions;  // r = Reset, o = OK, a = Abort, x = close box
        const char* temp;
        const char* humi;
        std::optional<OffsetPair> result;
    } cases[] = {
        {{-250, 250}, "o", "-25.0 \u00b0C", "25.0 %rH", OffsetPair{-250, 250}},
        {{0, 0}, "o", "0.0 \u00b0C", "0.0 %rH", OffsetPair{0, 0}},
        {{13, -7}, "ra", "1.3 \u00b0C", "-0.7 %rH", std::nullopt},
        {{13, -7}, "ro", "1.3 \u00b0C", "-0.7 %rH", OffsetPair{0, 0}},
        {{13, -7}, "x", "1.3 \u00b0C", "-0.7 %rH", std::nullopt},
        // An offset past the sliders' range is not clipped by an OK.
        {{300, -260}, "o", "30.0 \u00b0C", "-26.0 %rH", OffsetPair{300, -260}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.actions);
        QString shownTemp, shownHumi;
        // The labels are read before any action runs, so they show the starting offsets. In "ro",
        // Reset then OK returns {0, 0}, yet the labels still read 1.3 and -0.7.
        frametest::DialogScript script([&](QDialog& dialog) {
            shownTemp = LabelText(dialog, "lbTemp");
            shownHumi = LabelText(dialog, "lbHumi");
            for (const char* a = c.actions; *a; ++a) {
                if (*a == 'x')
                    dialog.close();
                else
                    frametest::Click(dialog, *a == 'r' ? "cbReset" : *a == 'o' ? "cbOk" : "cbAbort");
            }
        });
        const std::optional<OffsetPair> result = AskOffsets(c.start, texts, nullptr);
        EXPECT_EQ(shownTemp, QString::fromUtf8(c.temp));
        EXPECT_EQ(shownHumi, QString::fromUtf8(c.humi));
        EXPECT_EQ(result, c.result);
    }
}

TEST(OffsetDialogTest, TheValueLabelsFollowTheSliders)
{
    StringLists texts;
    // The ',' given here becomes the decimal separator. A slider at -5 tenths reads "-0,5 °C", and
    // one at 125 reads "12,5 %rH".
    frmOffset dialog({0, 0}, texts, QLatin1Char(','), nullptr);
    SetSlider(dialog, "hsTemp", -5);
    SetSlider(dialog, "hsHumi", 125);
    EXPECT_EQ(LabelText(dialog, "lbTemp"), QString::fromUtf8("-0,5 \u00b0C"));
    EXPECT_EQ(LabelText(dialog, "lbHumi"), QStringLiteral("12,5 %rH"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Offset"));
    EXPECT_EQ(LabelText(dialog, "lbTempOffset"), QStringLiteral("Temperature offset:"));
}

// The Chart menu's offset item, with a fake connected logger and a chart
// that records what it is told.
class OffsetMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each call reads the current `logger` member, so a test can connect or disconnect the
        // fake logger between menu clicks. Storing only records the pair and reports success.
        frame->Hooks().ConnectedLogger = [this] { return logger; };
        frame->Hooks().StoreLoggerOffsets = [this](std::int16_t temp, std::int16_t humi) {
            stored.push_back({temp, humi});
            return true;
        };
    }

    // The chart's real file content does not matter: its recorded fileOffsets are replaced, so the
    // menu item sees the chosen device ID and offsets.
    frametest::RecordedChart& OpenChart(const QString& deviceId, OffsetPair offsets)
    {
        EXPECT_TRUE(frame->OpenChart(QString::fromStdString(frame.dir.file("a.rez")), ChartOpenPolicy::Silent));
        auto* chart = dynamic_cast<frametest::RecordedChart*>(frame->ActiveChart()->widget());
        chart->fileOffsets = ChartFileOffsets{deviceId, offsets.temp, offsets.humi};
        return *chart;
    }

    // Clicks "Chart offset ..." while a runner moves the sliders to chosen
    // and presses OK; what the dialog showed when it opened.
    std::optional<OffsetPair> ChooseOffsets(OffsetPair chosen)
    {
        // This stays empty when no dialog opens, and the tests read that as "nothing to edit".
        std::optional<OffsetPair> shown;
        frametest::DialogScript script([&](QDialog& dialog) {
            shown = static_cast<frmOffset&>(dialog).Values();
            SetSlider(dialog, "hsTemp", chosen.temp);
            SetSlider(dialog, "hsHumi", chosen.humi);
            frametest::Click(dialog, "cbOk");
        });
        frame->mnChart_Click(81);
        return shown;
    }

    frametest::Frame frame;
    // Empty means no logger is connected.
    std::optional<ConnectedLoggerOffsets> logger;
    // Holds every pair passed to StoreLoggerOffsets, in call order.
    std::vector<OffsetPair> stored;
};

TEST_F(OffsetMenuTest, WithoutChartItEditsTheConnectedLoggersOffsets)
{
    EXPECT_EQ(ChooseOffsets({5, 5}), std::nullopt) << "no logger, no chart: nothing to edit";
    EXPECT_TRUE(stored.empty());

    logger = ConnectedLoggerOffsets{QStringLiteral("Cellar"), QStringLiteral("1234"), 12, -3};
    // The dialog starts from the logger's own offsets, 12 and -3. OK with the same values stores
    // nothing.
    EXPECT_EQ(ChooseOffsets({12, -3}), (OffsetPair{12, -3}));
    EXPECT_TRUE(stored.empty()) << "unchanged offsets are not stored";
    // The dialog still shows {12, -3} because the fake store does not change `logger`. Only the
    // changed pair {-20, 40} is recorded.
    EXPECT_EQ(ChooseOffsets({-20, 40}), (OffsetPair{12, -3}));
    EXPECT_EQ(stored, (std::vector<OffsetPair>{{-20, 40}}));
}

TEST_F(OffsetMenuTest, WithAChartItEditsTheFilesOffsetsAndItsLoggersOnlyWhenTheIdsMatch)
{
    struct Case {
        const char* name;
        std::optional<QString> loggerId;  // nothing: no logger connected
        QString fileId;
        bool written;
        bool storedForLogger;
    } cases[] = {
        {"no logger", std::nullopt, QStringLiteral("Cellar"), true, false},
        {"the file's logger", QStringLiteral(" cellar"), QStringLiteral("CELLAR "), true, true},
        {"another logger", QStringLiteral("Attic"), QStringLiteral("Cellar"), true, false},
        {"both without ID", QString(), QString(), true, false},
        {"the file refuses", QStringLiteral("Cellar"), QStringLiteral("Cellar"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts with no recorded commands, no stored pairs and no logger, so results
        // from one case can't leak into the next.
        stored.clear();
        frame.charts.commands.clear();
        logger.reset();
        if (c.loggerId)
            logger = ConnectedLoggerOffsets{*c.loggerId, QStringLiteral("1234"), 99, 99};
        frametest::RecordedChart& chart = OpenChart(c.fileId, {7, -4});
        // Sets whether the recorded chart reports its file write as successful.
        chart.offsetsWritten = c.written;

        EXPECT_EQ(ChooseOffsets({15, 0}), (OffsetPair{7, -4})) << "the dialog shows the file's offsets";
        // UpdateOffset is always sent. SetSE follows it only when the file write succeeded.
        QStringList expected{QStringLiteral("UpdateOffset 15 0")};
        if (c.written)
            expected << QStringLiteral("SetSE");
        EXPECT_EQ(frame.charts.commands, expected);
        const std::vector<OffsetPair> forLogger = c.storedForLogger ? std::vector<OffsetPair>{{15, 0}} : std::vector<OffsetPair>{};
        EXPECT_EQ(stored, forLogger);
        frame->ActiveChart()->close();
        // Flushing deferred deletes removes the closed subwindow now, so the next case's OpenChart
        // makes a new active chart.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(OffsetMenuTest, UnchangedOffsetsOrAChartWithoutFileWriteNothing)
{
    logger = ConnectedLoggerOffsets{QStringLiteral("Cellar"), QStringLiteral("1234"), 7, -4};
    OpenChart(QStringLiteral("Cellar"), {7, -4});
    // Choosing the offsets the chart already has sends no command to it.
    ChooseOffsets({7, -4});
    EXPECT_TRUE(frame.charts.commands.isEmpty());

    // Clearing fileOffsets models a chart with no file. The dialog then never opens, and one beep
    // is given instead.
    dynamic_cast<frametest::RecordedChart*>(frame->ActiveChart()->widget())->fileOffsets.reset();
    EXPECT_EQ(ChooseOffsets({1, 1}), std::nullopt);
    EXPECT_EQ(frame.ui.Beeps(), 1);
    EXPECT_TRUE(frame.charts.commands.isEmpty());
    EXPECT_TRUE(stored.empty());
}

} // namespace
