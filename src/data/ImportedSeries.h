#pragma once
// A series read from a CSV file or an Excel workbook, before it is written out
// as a measurement file.

#include <cstddef>
#include <vector>

#include "platform/Dates.h"

namespace data {

struct ImportedSeries {
    std::vector<vb::OleDate> ImpDate;  // date and time of each reading
    std::vector<float> ImpTemp;        // °C
    std::vector<float> ImpHumi;        // %RH as written in the file
    std::size_t ImpCount() const { return ImpDate.size(); }
};

} // namespace data
