// Device codes and status texts of the sonic-nozzle, linear-meter and ultrasonic runs, as the
// meter entries' Meter_DeviceCode, Meter_DeviceOfCode and Meter_StatusText give them.
#ifndef PELORIX_SRC_API_FIELD_METER_CODES_H
#define PELORIX_SRC_API_FIELD_METER_CODES_H

namespace pelorix::api {

// The code of one of these devices; null for another number.
const char* fieldMeterDeviceCode(int device);
// The device of a code (szCode not null); -1 for another text.
int fieldMeterDeviceOfCode(const char* code);
// The text of one of their own statuses; null for another code.
const char* fieldMeterStatusText(int status);

}  // namespace pelorix::api

#endif  // PELORIX_SRC_API_FIELD_METER_CODES_H
