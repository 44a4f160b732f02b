/*
 * Builds the strings that go with opening a chart file and makes and removes the temporary folder
 * an import writes into. A path is classified by its last four characters. The error texts combine
 * string-table items with the DataError's file and detail, and each ends with four blanks.
 * MakeImportFolder creates a uniquely named folder under the system temp folder. DeleteTempImport
 * removes a file from such a folder, then removes the folder itself only when the folder's name
 * and place match what MakeImportFolder makes.
 */
#include "chart/ChartLoad.h"

#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "data/ChartData.h"
#include "data/DataError.h"
#include "data/XlsImport.h"
#include "platform/ProgramPaths.h"
#include "platform/qt/FileNames.h"
#include "shell/StringTables.h"
#include "platform/qt/QtText.h"

namespace chart {

namespace {

// DeleteTempImport removes a folder only when its name starts with this prefix.
constexpr char kImportFolderPrefix[] = "import-";
const QString kFourBlanks = QStringLiteral("    ");

using platform::Q;

// A message item with its "_" marks as line breaks.
QString WithLineBreaks(const std::string& item)
{
    // For example, "Line one_Line two" becomes two lines.
    return Q(item).replace(QLatin1Char('_'), QLatin1Char('\n'));
}

QString FileName(const data::DataError& error)
{
    // The error's file is kept as bytes and goes through the platform's byte-to-name conversion
    // before it is shown.
    return platform::FileNameForDisplay(platform::FileNameFromBytes(QByteArray::fromStdString(error.file)));
}

// The file, a blank line and the reason: for errors the string tables have
// no words for.
QString FileAndReason(const data::DataError& error)
{
    QString text = FileName(error);
    // Without a detail the text is just the file name, with no blank line after it.
    if (!error.detail.empty())
        text += QStringLiteral("\n\n") + Q(error.detail);
    return text;
}

} // namespace

ChartFileKind KindOfChartFile(const QString& path)
{
    // The last four characters are compared without regard to case, so "Data.CSV" is Csv.
    // "book.xlsx" gives "xlsx" and is therefore Other, as is any path shorter than four
    // characters.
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
    return lastOpenPath + QStringLiteral("*.*");
}

QString OpenChartFilter(const shell::StringLists& texts)
{
    // Each entry is a description and a pattern separated by "|". The last entry offers all three
    // extensions at once.
    return QStringLiteral("REZ  (") + Q(texts[shell::strMsg::LoggerKind]) +
           QStringLiteral(")|*.rez|Import:  CSV  (Comma Separated Values)|*.csv|Import:  XLS  (Microsoft Excel)|*.xls|") +
           Q(texts[shell::strMsg::AllFormats]) + QStringLiteral("|*.rez;*.csv;*.xls");
}

QString LastOpenPathOf(const QString& chosenFile)
{
    // Only '/' is looked for. "/data/a.rez" gives "/data/", and a bare name with no slash gives an
    // empty string.
    const qsizetype slash = chosenFile.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : chosenFile.left(slash + 1);
}

QString LoadMessageTitle(const QString& caption)
{
    return QStringLiteral(" ") + caption;
}

QString MissingFileText(const shell::StringLists& texts, const QString& file)
{
    // Every '#' in the table's text is replaced by the file's path.
    return Q(texts[shell::strMsg::FileMissing]).replace(QLatin1Char('#'), file) + kFourBlanks;
}

QString ReadErrorText(const shell::StringLists& texts, const data::DataError& error)
{
    // For a newer version the file name comes first, then the table's text.
    if (error.list == data::MessageList::strMsg && error.item == shell::strMsg::NewerVersion)
        return FileName(error) + QStringLiteral("\n\n") + WithLineBreaks(texts[shell::strMsg::NewerVersion]) +
               kFourBlanks;
    if (error.list == data::MessageList::strMsg && error.item == shell::strMsg::TooFewValues) {
        QString text = WithLineBreaks(texts[shell::strMsg::TooFewValues]);
        // For too few values the table's text leads, and the file and reason follow only when the
        // error carries a detail.
        if (!error.detail.empty())
            text += QStringLiteral("\n\n") + FileAndReason(error);
        return text + kFourBlanks;
    }
    return FileAndReason(error) + kFourBlanks;
}

QString SkippedReadingsText(const data::ChartData& data)
{
    // With nothing skipped the result is empty, so no sentence is shown.
    if (data.SkippedReadings == 0)
        return {};
    QStringList reasons;
    if (data.SkippedWithoutTime > 0)
        reasons << QStringLiteral("%1 without a valid date and time").arg(data.SkippedWithoutTime);
    // Every skipped reading that has a time is counted as too far in time. With 5 skipped and 2
    // without time, 3 are too far.
    if (const std::size_t far = data.SkippedReadings - data.SkippedWithoutTime; far > 0)
        reasons << QStringLiteral("%1 too far in time from the other readings").arg(far);
    // With 5 skipped, 2 without time and ChartCount() at 100, the text reads "5 of the 100
    // readings are not shown: 2 without a valid date and time, 3 too far in time from the other
    // readings."
    const QString verb = data.SkippedReadings == 1 ? QStringLiteral("is") : QStringLiteral("are");
    return QStringLiteral("%1 of the %2 readings %3 not shown: %4.")
        .arg(data.SkippedReadings)
        .arg(data.ChartCount())
        .arg(verb, reasons.join(QStringLiteral(", ")));
}

QString ImportErrorText(const shell::StringLists& texts, const data::DataError& error)
{
    // A workbook that cannot be read says why (damaged, password-protected,
    // a reader that stopped responding): there is no Excel to blame here.
    if (error.list == data::MessageList::strMsg && error.item == data::kMsgNoRezExcelFile) {
        // The item is looked up by list and number. Only the detail follows it, without the file
        // name.
        QString text = WithLineBreaks(texts.Item(shell::ListId::strMsg, error.item));
        if (!error.detail.empty())
            text += QStringLiteral("\n\n") + Q(error.detail);
        return text + kFourBlanks;
    }
    return FileAndReason(error) + kFourBlanks;
}

QString ImportErrorTitle(const shell::StringLists& texts)
{
    return QStringLiteral(" ") + Q(texts[shell::strMsg::Error]);
}

std::string MakeImportFolder()
{
    // mkdtemp replaces the six X's with a unique suffix and creates the folder. The pattern joins
    // SysTempDir straight to the prefix, and DeleteTempImport compares the parent against
    // SysTempDir with a trailing separator, so the two agree when SysTempDir ends in one.
    std::string pattern = mSysTempDir::SysTempDir() + kImportFolderPrefix + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        return {};
    return pattern + "/";
}

void DeleteTempImport(const std::string& path)
{
    namespace fs = std::filesystem;
    if (path.empty())
        return;
    // The error is dropped, so a file that is already gone does not stop the folder's removal.
    std::error_code ignored;
    fs::remove(path, ignored);
    const fs::path folder = fs::path(path).parent_path();
    // The folder goes only when its name begins with "import-" and it lies directly in the system
    // temp folder. A path anywhere else keeps its folder.
    const bool ours = folder.filename().string().rfind(kImportFolderPrefix, 0) == 0 &&
                      (folder.parent_path() / "").string() == mSysTempDir::SysTempDir();
    if (ours)
        ::rmdir(folder.c_str());  // fails, and keeps the folder, when something else lies in it
}

} // namespace chart
