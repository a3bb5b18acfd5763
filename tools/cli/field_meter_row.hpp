// Sonic-nozzle, linear-meter and ultrasonic runs from named values (run-file keys, CSV columns,
// Python keywords), as the meter command's devices sonic, sonic_cylindrical, linear and
// ultrasonic; and their CSV batches (linear meters: interval and total base volumes).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "PelorixMethods.h"
#include "csv.hpp"
#include "meter_row.hpp"

namespace pelorix::cli {

using NamedTexts = std::vector<std::pair<std::string, std::string>>;

// True when the texts' device is one of these meters.
bool isFieldMeter(const NamedTexts& texts);
// The run of one of these meters (MeterOutcome.run.iDevice holds the device, values and flags
// its results).
MeterOutcome computeFieldMeter(const NamedTexts& texts, PelorixMethods methods);
// The texts with their device replaced by `device` (unchanged when it is empty).
NamedTexts withDevice(const NamedTexts& texts, const std::string& device);
// Keys of these meters, for --help.
std::string fieldMeterKeysHelp();

// A CSV batch whose rows are all of these meters (device column or `device`): writes the
// output records into out and the exit code into rc and returns true; false (nothing written)
// for a batch of differential-pressure runs. Linear meters: a `counter` column gives the
// interval volume as the difference of two readings (the first row starts the count), and a
// last row holds the totals.
bool fieldMeterBatch(const std::vector<CsvRecord>& records, char delimiter, PelorixMethods methods,
                     const std::string& device, std::string& out, int& rc);

}  // namespace pelorix::cli
