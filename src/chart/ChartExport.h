#pragma once
// What the image export and the printout of a chart decide without a
// window: the image size from the main window's image-size menu, the names
// a saved image and a print job get, which image format a chosen name asks
// for, and writing the image file so that it is either whole or not there.

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>
#include <string>

#include "platform/Dates.h"

namespace shell {
class StringLists;
}

namespace data {
struct ChartData;
}
namespace shell {
class MenuModel;
}

namespace chart {

// The export size without a usable ticked entry.
inline constexpr QSize kDefaultImageSize{1280, 720};

// The size of the ticked entry of the image-size menu: its caption without
// blanks, split at the first "*", width before and height after it. No
// ticked entry, a caption without "*" or with a size outside 1 .. 32767
// pixels gives 1280 x 720.
QSize ExportImageSize(const shell::MenuModel& menus);
QSize ImageSizeOfCaption(const std::string& caption);

// The name an image is first offered under: the device ID (the serial
// number when the ID leaves nothing a file name can hold), " (", the last
// reading as "YYYYMMDD-HHNN", and ") .png".
std::string DefaultImageName(const data::ChartData& chart);
// The print job's name (the title of a printed PDF): the same ID or
// serial, " (", the last reading as "YYMMDDHHNN", and ")".
std::string PrintDocumentName(const data::ChartData& chart);
// The file a printout into a PDF file is first offered under: the same ID
// or serial, " (", the last reading as "YYMMDDHHNN", and ").pdf".
std::string PrintFileName(const data::ChartData& chart);

enum class ImageFormat { Png, Bmp };
// The format a chosen name ends in (".png" or ".bmp", any case); nothing
// for any other name.
std::optional<ImageFormat> ImageFormatOf(const QString& path);

// Writes image to path in format, through a temporary file in the same
// folder that replaces an existing file only once it is complete. The
// reason on failure (nothing is left behind then): an image too large to
// draw in the words of texts, a failed write in the system's; nothing on
// success.
std::optional<QString> WriteChartImage(const QImage& image, const QString& path, ImageFormat format,
                                       const shell::StringLists& texts);

// The message layout of the chart's boxes: every "__" becomes two blanks
// and a line break, and two blanks end the text.
std::string MsgCL(std::string_view InString);

} // namespace chart
