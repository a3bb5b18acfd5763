// Codes and texts of the flags of the sonic-nozzle, linear-meter and ultrasonic runs, and the
// device codes and status texts they add to the meter entries.
#include "PelorixSonicLinearUltrasonic.h"

#include <cstring>

#include "field_meter_codes.h"

namespace {

// One row of the flag table. The flag number is the row's index and is not stored, so a new flag
// needs its row at the matching position; the assertion below the table checks the number of rows,
// not their order.
struct FlagText {
  const char* code;
  const char* message;
  // True on rows that FieldMeter_FlagDoubtful reports as 1, such as 5 (back_pressure); rows such
  // as 6 (choke_unchecked) carry false and only inform.
  bool doubtful;
};
// Indexed by PelorixFieldMeterFlag.
// clang-format off
constexpr FlagText kFlagTexts[] = {
    /*  0 */ {"sonic_beta", "throat-to-pipe diameter ratio above 0.25: the static-to-stagnation conversion is outside its range (limit to be confirmed against ISO 9300)", true},
    /*  1 */ {"sonic_reynolds_range", "nozzle Reynolds number outside 2.1e4 to 1e7 of the toroidal-throat discharge coefficient", true},
    /*  2 */ {"sonic_unconfirmed_limits", "the Reynolds range, the diameter-ratio limit and the uncertainty of Cd are still to be confirmed against ISO 9300", false},
    /*  3 */ {"sonic_unconfirmed_stagnation", "stagnation pressure and temperature from the static ones by the isentropic relations, not the standard's series form (to be confirmed against ISO 9300)", false},
    /*  4 */ {"sonic_unconfirmed_cstar", "mass flow with the real-gas C* not divided by sqrt(Z0) (ISO 9300's definition of C* still to be confirmed)", false},
    /*  5 */ {"back_pressure", "back-pressure ratio p2/p0 above the limit: the throat may not be choked", true},
    /*  6 */ {"choke_unchecked", "no back pressure given: that the throat is choked was not checked", false},
    /*  7 */ {"sonic_not_settled", "the discharge coefficient or the stagnation state did not settle", true},
    /*  8 */ {"viscosity_table", "viscosity from the natural-gas table of the library", false},
    /*  9 */ {"no_z_band", "no AGA 8 band of Z at the state: the equation's uncertainty is not known (NaN)", false},
    /* 10 */ {"unconfirmed_sos_band", "the uncertainty of the calculated speed of sound taken as the AGA 8 band of Z (to be confirmed against AGA 10)", false},
    /* 11 */ {"sos_deviation", "the mean speed of sound deviates from the calculated one by more than the limit", true},
    /* 12 */ {"sos_spread", "the path speeds of sound spread by more than the limit", true},
    /* 13 */ {"unconfirmed_acceptance", "a default acceptance limit (0.2 % or 0.15 m/s, common practice) was taken; to be confirmed against AGA 9", false},
    /* 14 */ {"path_deviation", "a path's speed of sound deviates from the calculated one by more than the limit", true},
};
// clang-format on
static_assert(sizeof kFlagTexts / sizeof kFlagTexts[0] == PELORIX_FM_FLAG_COUNT, "one text per flag");

// Pairs a device constant with its text code. Both lookups scan the pairs, so their order and the
// numeric values of the constants do not matter as long as each device and each code occurs once.
struct DeviceCode {
  int device;
  const char* code;
};
constexpr DeviceCode kDeviceCodes[] = {
    {PELORIX_METER_SONIC_TOROIDAL, "sonic"},
    {PELORIX_METER_SONIC_CYLINDRICAL, "sonic_cylindrical"},
    {PELORIX_METER_LINEAR, "linear"},
    {PELORIX_METER_ULTRASONIC, "ultrasonic"},
};

}  // namespace

namespace pelorix::api {

// Returns a string literal that the caller must not free, or null for a device without a row.
const char* fieldMeterDeviceCode(int device) {
  for (const DeviceCode& d : kDeviceCodes)
    if (d.device == device) return d.code;
  return nullptr;
}

// Inverse of fieldMeterDeviceCode, by exact, case-sensitive comparison. The code must not be null,
// since it goes straight to strcmp.
int fieldMeterDeviceOfCode(const char* code) {
  for (const DeviceCode& d : kDeviceCodes)
    if (std::strcmp(d.code, code) == 0) return d.device;
  // Accepted on input only: "sonic_toroidal" gives the same device as "sonic", and
  // fieldMeterDeviceCode turns that device back into "sonic".
  if (std::strcmp(code, "sonic_toroidal") == 0) return PELORIX_METER_SONIC_TOROIDAL;
  return -1;
}

// Names just the one status handled here; any other gives null, so the caller has to be ready for
// that.
const char* fieldMeterStatusText(int status) {
  return status == PELORIX_FM_NO_CONSTANTS ? "no_constants" : nullptr;
}

}  // namespace pelorix::api

const char* FieldMeter_FlagCode(int iFlag) {
  // The range test comes first and short-circuits, so the table is never indexed outside 0 to 14;
  // -1 or 15 gives null.
  return iFlag >= 0 && iFlag < PELORIX_FM_FLAG_COUNT ? kFlagTexts[iFlag].code : nullptr;
}

const char* FieldMeter_FlagMessage(int iFlag) {
  return iFlag >= 0 && iFlag < PELORIX_FM_FLAG_COUNT ? kFlagTexts[iFlag].message : nullptr;
}

// A result of 0 means either an informative flag or a number out of range; FieldMeter_FlagCode
// tells the two apart by returning null for the latter.
int FieldMeter_FlagDoubtful(int iFlag) {
  return iFlag >= 0 && iFlag < PELORIX_FM_FLAG_COUNT && kFlagTexts[iFlag].doubtful ? 1 : 0;
}
