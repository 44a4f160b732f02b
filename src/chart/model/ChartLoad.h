#pragma once
// The decisions and texts of opening a chart, apart from the window: which
// kind of file a name stands for, the open dialog's proposal and filter, the
// texts of the messages a failed load shows, and the private folders an
// import writes into when its file may not go beside its source.

#include <QString>
#include <string>

namespace data {
struct ChartData;
struct DataError;
}

namespace shell {
class StringLists;
}

namespace chart {

enum class ChartFileKind { Rez, Csv, Xls, Other };

// By the last four characters of the name, lower-cased (".REZ" is a
// measurement file); anything else is Other.
ChartFileKind KindOfChartFile(const QString& path);

// The open dialog's proposed path: the folder of "LastOpenPath" (ends in
// "/"; empty: the current folder) followed by "*.*".
QString OpenChartProposal(const QString& lastOpenPath);
// The open dialog's filter: measurement files, the two imports, and all
// three together, with the texts of the string tables.
QString OpenChartFilter(const shell::StringLists& texts);
// The folder part of a chosen file as "LastOpenPath" keeps it (with its
// trailing "/").
QString LastOpenPathOf(const QString& chosenFile);

// " " + the caption: the title of the load's messages.
QString LoadMessageTitle(const QString& caption);
// "File  "<file>"  does not exist!" and four blanks.
QString MissingFileText(const shell::StringLists& texts, const QString& file);
// What a file the reader refused shows: the newer-version note after the
// file's name, the too-few-readings note (with the file and the reason when
// there is one), or (any other error) the file's name and the reason (the
// error's item with its values, or the system's words).
QString ReadErrorText(const shell::StringLists& texts, const data::DataError& error);
// What a chart says of its file after it opened: that the file ends early,
// and how many readings it leaves out, for each reason ("Readings not
// shown: 3 of 1000" and "    2: without a valid date and time", ...);
// empty when the file is whole and every reading has its place.
QString SkippedReadingsText(const shell::StringLists& texts, const data::ChartData& data);
// What a failed import (CSV or workbook) or a failed write of an import
// shows under the title " ERROR": for a workbook of another layout its item
// and the reason, for anything else the file and the reason, as above.
QString ImportErrorText(const shell::StringLists& texts, const data::DataError& error);
// " " + "ERROR": the title of the import messages.
QString ImportErrorTitle(const shell::StringLists& texts);

// A fresh folder of its own inside the program's private temporary folder
// for one import's measurement file (the file keeps its name, which gives
// its device ID). Ends in "/"; empty when none could be made. The process
// holds it until DeleteTempImport, so that a start after a killed run can
// tell it from the imports of an instance that still runs.
std::string MakeImportFolder();
// Deletes an import's temporary measurement file and then its folder, when
// the folder is one MakeImportFolder made and nothing else lies in it.
void DeleteTempImport(const std::string& path);
// Deletes the import folders (with their files) that no running program
// holds: what a killed run left.
void RemoveAbandonedImports();

} // namespace chart
