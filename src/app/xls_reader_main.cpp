// varomet-xls-reader: reads an Excel workbook for the program's import in a
// process of its own, and streams its cells to the program.

#include "data/XlsSheetReader.h"

int main(int argc, char* argv[])
{
    return data::xls::ReaderMain(argc, argv);
}
