/*
 * Builds the texts and choices around opening a chart, and manages the private folders that
 * imports write into. The message builders turn a data::DataError into window text: they look up
 * the error's item in the string tables, fill its placeholders from the error's args, turn each
 * "_" into a line break and end with four blanks. The import folders go through platform's
 * held-folder calls, so a folder stays held by this process from MakeImportFolder until
 * DeleteTempImport releases it, and RemoveAbandonedImports deletes only prefixed folders that no
 * running process holds.
 */
#include "chart/model/ChartLoad.h"

#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <utility>
#include <vector>

#include "data/ChartData.h"
#include "data/DataError.h"
#include "data/XlsImport.h"
#include "platform/HeldFiles.h"
#include "platform/ProgramPaths.h"
#include "platform/qt/FileNames.h"
#include "shell/StringTables.h"
#include "platform/qt/QtText.h"

namespace chart {

namespace {

// Every import folder's name starts with this; RemoveAbandonedImports recognises its folders by
// it, and DeleteTempImport also checks their parent.
constexpr char kImportFolderPrefix[] = "import-";
// Appended to the end of each finished message text below.
const QString kFourBlanks = QStringLiteral("    ");

using platform::Q;

// A message item with its "_" marks as line breaks.
QString WithLineBreaks(const std::string& item)
{
    // Each underscore becomes a newline, so "a_b" is shown as "a" and "b" on two lines.
    return Q(item).replace(QLatin1Char('_'), QLatin1Char('\n'));
}

QString FileName(const data::DataError& error)
{
    // The error's file holds file-name bytes; they become a QString first and then the form shown
    // to a person.
    return platform::FileNameForDisplay(platform::FileNameFromBytes(QByteArray::fromStdString(error.file)));
}

// The file, a blank line and the reason: the item's words with its values,
// or the system's words for an error the string tables have none for.
QString FileAndReason(const shell::StringLists& texts, const data::DataError& error)
{
    QString text = FileName(error);
    // Items numbered msg::Error have no table text of their own: their reason is the error's
    // detail string.
    const bool systemWords = error.item == data::msg::Error;
    const std::string reason = systemWords
                                   ? error.detail
                                   : data::FillPlaceholders(texts.Item(shell::ListId::strMsg, error.item), error.args);
    // An empty reason leaves just the file name, with no blank line after it.
    if (!reason.empty())
        text += QStringLiteral("\n\n") + WithLineBreaks(reason);
    return text;
}

// The data layer names these items by number.
static_assert(data::msg::Error == shell::strMsg::Error && data::msg::TooFewValues == shell::strMsg::TooFewValues &&
              data::msg::NewerVersion == shell::strMsg::NewerVersion &&
              data::msg::NotMeasurementFile == shell::strMsg::NotMeasurementFile &&
              data::msg::FileEndsEarly == shell::strMsg::FileEndsEarly &&
              data::msg::NoReadingsFound == shell::strMsg::NoReadingsFound &&
              data::msg::CsvFieldUnreadable == shell::strMsg::CsvFieldUnreadable &&
              data::msg::CsvLineTooLong == shell::strMsg::CsvLineTooLong &&
              data::msg::TooManyReadings == shell::strMsg::TooManyReadings &&
              data::msg::ReadingsNotShown == shell::strMsg::ReadingsNotShown &&
              data::msg::NotShownWithoutTime == shell::strMsg::NotShownWithoutTime &&
              data::msg::NotShownFarInTime == shell::strMsg::NotShownFarInTime &&
              data::msg::NotShownNotANumber == shell::strMsg::NotShownNotANumber &&
              data::msg::NotShownSameSlot == shell::strMsg::NotShownSameSlot &&
              data::msg::FileMissing == shell::strMsg::FileMissing &&
              data::msg::CsvLayoutUnknown == shell::strMsg::CsvLayoutUnknown &&
              data::msg::XlsSheetEmpty == shell::strMsg::XlsSheetEmpty &&
              data::msg::NoRezExcel == shell::strMsg::NoRezExcel &&
              data::msg::XlsDateTimeUnreadable == shell::strMsg::XlsDateTimeUnreadable &&
              data::msg::XlsNotWorkbook == shell::strMsg::XlsNotWorkbook &&
              data::msg::XlsDamaged == shell::strMsg::XlsDamaged &&
              data::msg::XlsPasswordProtected == shell::strMsg::XlsPasswordProtected &&
              data::msg::XlsNoSheet == shell::strMsg::XlsNoSheet &&
              data::msg::XlsTooLarge == shell::strMsg::XlsTooLarge &&
              data::msg::XlsReaderStalled == shell::strMsg::XlsReaderStalled &&
              data::msg::XlsReaderFailed == shell::strMsg::XlsReaderFailed &&
              data::msg::NoReadingWithTime == shell::strMsg::NoReadingWithTime &&
              data::msg::NoReadingWithNumber == shell::strMsg::NoReadingWithNumber);

} // namespace

ChartFileKind KindOfChartFile(const QString& path)
{
    // right(4) of a shorter path is the whole path; "data.XLS" gives ".xls" and Xls, while
    // "data.xlsx" gives "xlsx" and Other.
    const QString extension = path.right(4).toLower();
    if (extension == QLatin1String(".rez"))
        return ChartFileKind::Rez;
    if (extension == QLatin1String(".csv"))
        return ChartFileKind::Csv;
    if (extension == QLatin1String(".xls"))
        return ChartFileKind::Xls;
    return ChartFileKind::Other;
}

QString OpenChartProposal(const QString& lastOpenPath)
{
    // No separator is added: lastOpenPath already ends in "/" or is empty, which leaves just
    // "*.*".
    return lastOpenPath + QStringLiteral("*.*");
}

QString OpenChartFilter(const shell::StringLists& texts)
{
    // The filter alternates descriptions and patterns, each followed by "|": four pairs, the last
    // matching all three extensions at once.
    return QStringLiteral("REZ  (") + Q(texts[shell::strMsg::LoggerKind]) +
           QStringLiteral(")|*.rez|Import:  CSV  (Comma Separated Values)|*.csv|Import:  XLS  (Microsoft Excel)|*.xls|") +
           Q(texts[shell::strMsg::AllFormats]) + QStringLiteral("|*.rez;*.csv;*.xls");
}

QString LastOpenPathOf(const QString& chosenFile)
{
    // "/home/u/log.csv" gives "/home/u/"; a name without any "/" gives an empty path.
    const qsizetype slash = chosenFile.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : chosenFile.left(slash + 1);
}

QString LoadMessageTitle(const QString& caption)
{
    return QStringLiteral(" ") + caption;
}

QString MissingFileText(const shell::StringLists& texts, const QString& file)
{
    // Each "#" in the table text becomes the file name.
    return Q(texts[shell::strMsg::FileMissing]).replace(QLatin1Char('#'), file) + kFourBlanks;
}

QString ReadErrorText(const shell::StringLists& texts, const data::DataError& error)
{
    // The newer-version note is taken from the table as it stands, without placeholders; only the
    // file name comes before it.
    if (error.list == data::MessageList::strMsg && error.item == shell::strMsg::NewerVersion)
        return FileName(error) + QStringLiteral("\n\n") + WithLineBreaks(texts[shell::strMsg::NewerVersion]) +
               kFourBlanks;
    // The two no-reading items count as too few values: they get the too-few note first and then
    // their own filled text as the reason.
    const bool tooFew = error.item == shell::strMsg::TooFewValues || error.item == shell::strMsg::NoReadingWithTime ||
                        error.item == shell::strMsg::NoReadingWithNumber;
    if (error.list == data::MessageList::strMsg && tooFew) {
        QString text = WithLineBreaks(texts[shell::strMsg::TooFewValues]);
        if (!error.file.empty())
            text += QStringLiteral("\n\n") + FileName(error);
        if (error.item != shell::strMsg::TooFewValues)
            text += QStringLiteral("\n\n") +
                    Q(data::FillPlaceholders(texts.Item(shell::ListId::strMsg, error.item), error.args));
        return text + kFourBlanks;
    }
    return FileAndReason(texts, error) + kFourBlanks;
}

QString SkippedReadingsText(const shell::StringLists& texts, const data::ChartData& data)
{
    const auto item = [&](shell::strMsg::Item i, std::vector<std::string> args) {
        return Q(data::FillPlaceholders(texts[i], args));
    };
    QStringList lines;
    // FileEndsEarly and ReadingsNotShown both take the chart's reading count, ReadingsNotShown
    // after the number left out.
    if (data.EndsEarly)
        lines << item(shell::strMsg::FileEndsEarly, {std::to_string(data.ChartCount())});
    if (data.SkippedReadings > 0)
        lines << item(shell::strMsg::ReadingsNotShown,
                      {std::to_string(data.SkippedReadings), std::to_string(data.ChartCount())});
    // Only "s" picks the word for seconds; any other interval unit reads as minutes.
    const std::string slot = texts[data.IntervalUnit == "s" ? shell::strLabels::Second : shell::strLabels::Minute];
    const std::pair<std::size_t, shell::strMsg::Item> reasons[] = {
        {data.SkippedWithoutTime, shell::strMsg::NotShownWithoutTime},
        {data.SkippedFarInTime, shell::strMsg::NotShownFarInTime},
        {data.SkippedNotANumber, shell::strMsg::NotShownNotANumber},
        {data.SkippedSameSlot, shell::strMsg::NotShownSameSlot},
    };
    // Only reasons with a count above zero give a line, each indented four blanks below the
    // totals; with nothing to report the result is an empty string.
    for (const auto& [count, reason] : reasons)
        if (count > 0)
            lines << QStringLiteral("    ") + item(reason, {std::to_string(count), slot});
    return lines.join(QLatin1Char('\n'));
}

QString ImportErrorText(const shell::StringLists& texts, const data::DataError& error)
{
    return FileAndReason(texts, error) + kFourBlanks;
}

QString ImportErrorTitle(const shell::StringLists& texts)
{
    return QStringLiteral(" ") + Q(texts[shell::strMsg::Error]);
}

std::string MakeImportFolder()
{
    return platform::MakeHeldFolder(mSysTempDir::SysTempDir(), kImportFolderPrefix);
}

void RemoveAbandonedImports()
{
    // Only folders whose names start with the prefix are considered; other entries of the
    // temporary folder stay.
    platform::RemoveUnheld(mSysTempDir::SysTempDir(), platform::HeldKind::Folder,
                           [](std::string_view name) { return name.starts_with(kImportFolderPrefix); });
}

void DeleteTempImport(const std::string& path)
{
    namespace fs = std::filesystem;
    // An empty path means no temporary file was written, so there is nothing to delete.
    if (path.empty())
        return;
    // Errors are ignored: a file already gone must not stop its folder from being removed.
    std::error_code ignored;
    fs::remove(path, ignored);
    const fs::path folder = fs::path(path).parent_path();
    // rfind at 0 tests that the name starts with the prefix; the parent gets a trailing separator
    // so it compares as the temporary folder's path string. A file beside its source fails this
    // and its folder is left alone.
    const bool ours = folder.filename().string().rfind(kImportFolderPrefix, 0) == 0 &&
                      (folder.parent_path() / "").string() == mSysTempDir::SysTempDir();
    if (!ours)
        return;
    ::rmdir(folder.c_str());  // fails, and keeps the folder, when something else lies in it
    // Once released, a folder that still exists counts as unheld, so a later
    // RemoveAbandonedImports may delete it.
    platform::ReleaseHeldFolder(folder.string());
}

} // namespace chart
