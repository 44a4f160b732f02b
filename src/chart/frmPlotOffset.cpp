// The chart's side of an offset change: the offsets of its file, and their
// rewrite in the file's header.

#include "chart/frmPlot.h"

#include "data/OffsetRewrite.h"
#include "platform/ProgramPaths.h"
#include "platform/qt/Ui.h"
#include "shell/MainHost.h"
#include "shell/StringTables.h"

namespace chart {

std::optional<shell::ChartFileOffsets> frmPlot::FileOffsets() const
{
    const data::ChartData* data = doc_.Data();
    if (!data)
        return std::nullopt;
    return shell::ChartFileOffsets{QString::fromStdString(data->ChartID), data->ChartTempOffset,
                                   data->ChartHumiOffset};
}

bool frmPlot::UpdateOffset(std::int16_t TempOffset, std::int16_t HumiOffset)
{
    data::ChartData* data = doc_.MutableData();
    if (!data || mExists::Exists(data->ChartFile) < 1) {
        platform::ui().Beep();
        return false;
    }
    const shell::StringLists& texts = host_.Texts();
    const auto& setState = env_.hooks.SetStateText;
    const QString before = setState ? setState(QString::fromStdString(texts[shell::strLabels::WritingRez])) : QString();
    // The chart's copy takes the offsets only once the file holds them.
    const data::OffsetRewriteResult written = data::UpdateOffset(*data, TempOffset, HumiOffset);
    if (setState)
        setState(before);
    if (!written) {
        const std::string text = shell::MsgText(texts, shell::strMsg::OffsetsNotWritten, {written.detail});
        platform::ui().MsgBox(QString::fromStdString(text),
                              platform::MsgStyle::Exclamation,
                              QString::fromStdString(shell::AlertTitle(texts, shell::strMsg::Error)));
        return false;
    }
    return true;
}

} // namespace chart
