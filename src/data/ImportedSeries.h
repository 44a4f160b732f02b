#pragma once
// A series read from a CSV file or an Excel workbook, before it is written out
// as a measurement file.

#include <cstddef>

#include "data/ChunkedVector.h"
#include "platform/Dates.h"

namespace data {

struct ImportedSeries {
    ChunkedVector<vb::OleDate> ImpDate;  // date and time of each reading
    ChunkedVector<float> ImpTemp;        // °C
    ChunkedVector<float> ImpHumi;        // %RH as written in the file
    std::size_t ImpCount() const { return ImpDate.size(); }
    void Add(vb::OleDate date, float temperature, float humidity)
    {
        ImpDate.push_back(date);
        ImpTemp.push_back(temperature);
        ImpHumi.push_back(humidity);
    }
    void Clear()
    {
        ImpDate.clear();
        ImpTemp.clear();
        ImpHumi.clear();
    }
};

} // namespace data
