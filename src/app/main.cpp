// varomet: the desktop program for the REZ 128 and REZ 500 data loggers.
// Started by itself with --xls-reader, it reads an Excel workbook for the
// program's import in a process of its own and streams its cells to it.

#include "data/XlsSheetReader.h"
#include "program/Program.h"

int main(int argc, char* argv[])
{
    if (data::xls::IsReaderStart(argc, argv))
        return data::xls::ReaderMain(argc, argv);
    return program::Main(argc, argv);
}
