#include "chart/ChartExport.h"

#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>

#include "data/ChartData.h"
#include "data/SafeName.h"
#include "platform/Numbers.h"
#include "shell/ControlTexts.h"
#include "shell/MainOptions.h"
#include "shell/StringTables.h"

namespace chart {

namespace {

constexpr int kLargestSide = 32767;

std::string NameOfChart(const data::ChartData& chart)
{
    // A device ID is typed by the user and may hold characters no file name
    // can; what it leaves empty falls back to the logger's serial.
    std::string name = data::SafeNamePart(chart.ChartID);
    return name.empty() ? data::SafeNamePart(chart.ChartSerial) : name;
}

std::string LastReadingShort(const data::ChartData& chart)
{
    return vb::FormatDate(chart.LastReading, "yymmddhhnn", vb::RegionalFormat::English());
}

} // namespace

QSize ImageSizeOfCaption(const std::string& caption)
{
    std::string compact;
    std::copy_if(caption.begin(), caption.end(), std::back_inserter(compact), [](char c) { return c != ' '; });
    const std::size_t star = compact.find('*');
    if (star == std::string::npos)
        return kDefaultImageSize;
    const double width = vb::Val(std::string_view(compact).substr(0, star));
    const double height = vb::Val(std::string_view(compact).substr(star + 1));
    const auto usable = [](double side) { return side >= 1 && side <= kLargestSide; };
    if (!usable(width) || !usable(height))
        return kDefaultImageSize;
    return {static_cast<int>(width), static_cast<int>(height)};
}

QSize ExportImageSize(const shell::MenuModel& menus)
{
    QSize size = kDefaultImageSize;
    for (const int index : menus.Indexes(shell::menu::mnRes))
        if (menus.Checked(shell::menu::mnRes, index))
            size = ImageSizeOfCaption(menus.Item(shell::menu::mnRes, index).caption);
    return size;
}

std::string DefaultImageName(const data::ChartData& chart)
{
    return NameOfChart(chart) + " (" + vb::FormatDate(chart.LastReading, "yyyymmdd-hhnn", vb::RegionalFormat::English()) +
           ") .png";
}

std::string PrintDocumentName(const data::ChartData& chart)
{
    return NameOfChart(chart) + " (" + LastReadingShort(chart) + ")";
}

std::string PrintFileName(const data::ChartData& chart)
{
    return NameOfChart(chart) + " (" + LastReadingShort(chart) + ").pdf";
}

std::optional<ImageFormat> ImageFormatOf(const QString& path)
{
    if (path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return ImageFormat::Png;
    if (path.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive))
        return ImageFormat::Bmp;
    return std::nullopt;
}

std::optional<QString> WriteChartImage(const QImage& image, const QString& path, ImageFormat format,
                                       const shell::StringLists& texts)
{
    if (image.isNull())
        return QString::fromStdString(texts[shell::strMsg::ChartImageTooLarge]);
    QSaveFile file(path);
    // The file's errors carry the system's words only: its reason is
    // taken from errno where the string tables have words for it.
    const auto reason = [&] {
        const int systemError = errno;
        return systemError != 0 ? QString::fromStdString(shell::SystemReason(texts, systemError)) : file.errorString();
    };
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return reason();
    QImageWriter writer(&file, format == ImageFormat::Png ? "png" : "bmp");
    // Charts are mostly plain areas: light compression makes them about as
    // small as the strongest and takes a fraction of its time.
    if (format == ImageFormat::Png)
        writer.setQuality(80);
    errno = 0;
    if (!writer.write(image)) {
        file.cancelWriting();
        return file.error() != QFileDevice::NoError ? reason() : writer.errorString();
    }
    errno = 0;
    if (!file.commit())
        return reason();
    return std::nullopt;
}

std::string MsgCL(std::string_view InString)
{
    std::string out;
    out.reserve(InString.size() + 8);
    for (std::size_t i = 0; i < InString.size(); ++i) {
        if (InString[i] == '_' && i + 1 < InString.size() && InString[i + 1] == '_') {
            out += "  \r\n";
            ++i;
        } else {
            out += InString[i];
        }
    }
    return out + "  ";
}

} // namespace chart
