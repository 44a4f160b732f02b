// A test program holds no workbook reader of its own: its workbook imports
// start the program the build made, in reader mode, as the program starts
// its own executable.

#include "data/XlsSheetReader.h"

namespace {

[[maybe_unused]] const bool readersFromTheBuiltProgram = (data::xls::StartReadersFrom(REZ_PROGRAM_PATH), true);

} // namespace
