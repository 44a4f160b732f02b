#include "chart/ChartExport.h"

#include <QFile>
#include <QIODevice>
#include <QImageWriter>

#include <algorithm>

#include "data/ChartData.h"
#include "data/SafeName.h"
#include "platform/FileIO.h"
#include "platform/Numbers.h"
#include "shell/ControlTexts.h"
#include "shell/MainOptions.h"
#include "shell/StringTables.h"

namespace chart {

namespace {

constexpr int kLargestSide = 32767;

// The image encoder's output, streamed into the program's one whole-file
// writer (an image can be far too large to encode into memory first).
class AtomicFileDevice final : public QIODevice {
public:
    explicit AtomicFileDevice(const QString& path) : file_(QFile::encodeName(path).toStdString())
    {
        open(QIODevice::WriteOnly);
    }
    // Puts the file in place, or says why it was not written: a file the
    // encoder could not finish is never put in place.
    std::optional<QString> Finish(const QImageWriter& writer, bool encoded)
    {
        if (!encoded && !failed_)
            return writer.errorString();
        if (const platform::IoResult written = file_.Commit(); !written)
            return QString::fromStdString(written.error);
        return std::nullopt;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        failed_ = failed_ || !file_.Write(std::string_view(data, static_cast<std::size_t>(size)));
        return failed_ ? -1 : size;
    }

private:
    platform::AtomicFileWriter file_;
    bool failed_ = false;
};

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
    AtomicFileDevice file(path);
    QImageWriter writer(&file, format == ImageFormat::Png ? "png" : "bmp");
    // Charts are mostly plain areas: light compression makes them about as
    // small as the strongest and takes a fraction of its time.
    if (format == ImageFormat::Png)
        writer.setQuality(80);
    const bool encoded = writer.write(image);
    return file.Finish(writer, encoded);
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
