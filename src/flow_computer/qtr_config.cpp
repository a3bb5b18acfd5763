// The configuration of a meter run: its checks, its canonical text (what the configuration hash
// is taken of) and the parameters that configuration events may change.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "InputCheck.h"
#include "qtr_run.h"
#include "../inputs/input_checks.h"

namespace pelorix::flow_computer {

namespace {

const char* const kInputNames[3] = {"hw", "pf", "tf"};

bool isDivisorOf60(int m) { return m >= 1 && m <= 60 && 60 % m == 0; }

// Seventeen significant digits let a double be read back exactly, so two different finite values
// cannot share one text.
std::string number(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// A parameter of the configuration: its name and where it lives.
struct Parameter {
  // Exactly one of the two pointers is set, and it tells whether the value is an int or a double.
  const char* name;
  int* i;
  double* d;
};

// Every parameter an event may change; a composition component is dNG_Compents.<name>.
int parameters(PelorixQtrConfig& c, Parameter* out) {
  FlowParSTRUCT& m = c.tMeter;
  // The pointers lead into c itself, so writing through an entry changes that configuration, and
  // the list must not outlive it. The order of the entries is also their order in the canonical
  // text, so moving one changes the text and any hash taken of it.
  const Parameter list[] = {
      {"iPeriod_min", &c.iPeriod_min, nullptr},   {"iContractHour", &c.iContractHour, nullptr},
      {"dCutoff", nullptr, &c.dCutoff},           {"iAveraging", &c.iAveraging, nullptr},
      {"iDailyWeighting", &c.iDailyWeighting, nullptr}, {"iNoFlowAverages", &c.iNoFlowAverages, nullptr},
      {"aiSubstitution.hw", &c.aiSubstitution[0], nullptr}, {"aiSubstitution.pf", &c.aiSubstitution[1], nullptr},
      {"aiSubstitution.tf", &c.aiSubstitution[2], nullptr}, {"adSubstitute.hw", nullptr, &c.adSubstitute[0]},
      {"adSubstitute.pf", nullptr, &c.adSubstitute[1]},     {"adSubstitute.tf", nullptr, &c.adSubstitute[2]},
      {"dCbtj", &m.dCbtj, nullptr},               {"dPb_M", nullptr, &m.dPb_M},
      {"dTb_M", nullptr, &m.dTb_M},               {"dPatm", nullptr, &m.dPatm},
      {"dPtmode", &m.dPtmode, nullptr},           {"dPipeType", &m.dPipeType, nullptr},
      {"dPipeD", nullptr, &m.dPipeD},             {"dPipeMaterial", &m.dPipeMaterial, nullptr},
      {"dOrificeD", nullptr, &m.dOrificeD},       {"dOrificeMaterial", &m.dOrificeMaterial, nullptr},
      {"iProperties", &c.tMethods.iProperties, nullptr},
  };
  const int n = static_cast<int>(sizeof list / sizeof list[0]);
  // There is no bound check on out: the callers pass arrays of 64 for the 23 entries, which leaves
  // room for additions up to that size.
  if (out)
    for (int k = 0; k < n; ++k) out[k] = list[k];
  return n;
}

}  // namespace

// The index k runs over hw, pf and tf. Pressure must be above zero and temperature above absolute
// zero in the units of the samples, since the flow equation divides by temperature and takes a
// root of the pressure.
bool plausibleReading(int units, int k, double v) {
  if (!std::isfinite(v)) return false;
  if (k == 0) return true;  // a differential a little below zero is a reading of no flow
  if (k == 1) return v > 0.0;
  return units == PELORIX_QTR_UNITS_US ? v > -459.67 : v > -273.15;
}

// Returns an empty string for a usable configuration, otherwise the first fault found. It is run
// when a run is created, on the result of every group of events and before a correction, so a rule
// added here applies to all three.
std::string configFault(const PelorixQtrConfig& c) {
  if (c.iUnits != PELORIX_QTR_UNITS_SI && c.iUnits != PELORIX_QTR_UNITS_US) return "iUnits must be 0 (SI) or 1 (US)";
  // Samples have to fit whole minutes: 15 s is accepted, 7 s is not. The range test comes first
  // and keeps a zero out of the remainder.
  if (c.iSampleInterval_s < 1 || c.iSampleInterval_s > 60 || 60 % c.iSampleInterval_s != 0)
    return "iSampleInterval_s must divide 60";
  // A divisor of 60 makes each local hour boundary a period boundary too, which the contract day
  // relies on because it ends on a local hour.
  if (!isDivisorOf60(c.iPeriod_min)) return "iPeriod_min must be a divisor of 60 (1 to 60 min)";
  if (c.iContractHour < 0 || c.iContractHour > 23) return "iContractHour must be 0 to 23";
  if (c.iMaxGap_days < 0 || c.iMaxGap_days > 36600) return "iMaxGap_days must be 0 (400 days) to 36600";
  if (!std::isfinite(c.dCutoff) || c.dCutoff < 0.0) return "dCutoff must be a number not below 0";
  if (c.iAveraging != PELORIX_QTR_AVERAGE_LINEAR && c.iAveraging != PELORIX_QTR_AVERAGE_FORMULAIC)
    return "iAveraging must be 0 (linear) or 1 (formulaic)";
  if (c.iDailyWeighting != PELORIX_QTR_DAILY_FLOW_TIME && c.iDailyWeighting != PELORIX_QTR_DAILY_VOLUME)
    return "iDailyWeighting must be 0 (flow time) or 1 (volume)";
  if (c.iNoFlowAverages != PELORIX_QTR_NO_FLOW_PLAIN && c.iNoFlowAverages != PELORIX_QTR_NO_FLOW_NONE)
    return "iNoFlowAverages must be 0 (plain means) or 1 (none)";
  for (int k = 0; k < 3; ++k) {
    if (c.aiSubstitution[k] < PELORIX_QTR_SUBSTITUTE_NONE || c.aiSubstitution[k] > PELORIX_QTR_SUBSTITUTE_FIXED)
      return std::string("aiSubstitution.") + kInputNames[k] + " must be 0, 1 or 2";
    if (c.aiSubstitution[k] == PELORIX_QTR_SUBSTITUTE_FIXED && !std::isfinite(c.adSubstitute[k]))
      return std::string("adSubstitute.") + kInputNames[k] + " must be a number";
  }
  // A fixed substitute is a reading the road can take.
  for (int k = 0; k < 3; ++k)
    if (c.aiSubstitution[k] == PELORIX_QTR_SUBSTITUTE_FIXED &&
        (!plausibleReading(c.iUnits, k, c.adSubstitute[k]) || (k == 0 && c.adSubstitute[k] < 0.0)))
      return std::string("adSubstitute.") + kInputNames[k] +
             (k == 0 ? " must not be below 0" : k == 1 ? " must be an absolute pressure above 0"
                                                       : " must be above absolute zero");
  if (c.iRoad != PELORIX_QTR_ROAD_ORIFICE && c.iRoad != PELORIX_QTR_ROAD_STANDARD &&
      c.iRoad != PELORIX_QTR_ROAD_LINEAR)
    return "iRoad must be 0 (orifice), 1 (standard) or 2 (linear)";
  if (c.iRoad == PELORIX_QTR_ROAD_LINEAR && !(std::isfinite(c.tMeter.dMeterFactor) && c.tMeter.dMeterFactor > 0.0))
    return "tMeter.dMeterFactor (m3 per pulse) must be above 0 on the linear road";
  if (c.tMethods.iProperties != PELORIX_PROPERTIES_EXACT && c.tMethods.iProperties != PELORIX_PROPERTIES_QUADRATURE)
    return "iProperties must be 0 or 1";
  if (c.tMethods.iCstar != PELORIX_CSTAR_NONE) return "iCstar must be 0: the flows never need C*";
  // The constants of the meter, checked as the orifice road takes them at a plain live state.
  FlowParSTRUCT m = c.tMeter;
  if (c.iRoad == PELORIX_QTR_ROAD_LINEAR) {  // a linear meter has no orifice: plain constants stand in
    m.dPtmode = m.dPipeType = m.dPipeMaterial = m.dOrificeMaterial = 0;
    m.dPipeD = 100.0;
    m.dOrificeD = 50.0;
  }
  // These live values are placeholders that let the general input check judge the constants; they
  // go into the copy m, not into the caller's configuration.
  m.dPf = 1.0;
  m.dPfType = 1;
  m.dDp = 1.0;
  m.dTf = 15.0;
  // Room for one error is enough, as the first one already refuses the configuration.
  PelorixFieldError e[1];
  if (InputCheck_Flow(&m, e, 1) > 0) return std::string("tMeter.") + e[0].szField + ": " + e[0].szMessage;
  return {};
}

// Writes one name=value line for each setting in a fixed order. Names, order and number format are
// all part of what is hashed, so a change to any of them gives an unchanged meter a different
// hash.
std::string canonicalText(const PelorixQtrConfig& c) {
  std::string s;
  auto line = [&s](const char* name, const std::string& v) { s.append(name).append("=").append(v).append("\n"); };
  // The length is bounded by the field, so a text that fills it without a terminator is not read
  // past its end.
  line("szMeterId", std::string(c.szMeterId, strnlen(c.szMeterId, sizeof c.szMeterId)));
  line("szDeviceId", std::string(c.szDeviceId, strnlen(c.szDeviceId, sizeof c.szDeviceId)));
  line("szCompany", std::string(c.szCompany, strnlen(c.szCompany, sizeof c.szCompany)));
  line("iUnits", number(c.iUnits));
  line("iSampleInterval_s", number(c.iSampleInterval_s));
  line("iCstar", number(c.tMethods.iCstar));
  // parameters hands out writable pointers and cannot take the const argument, hence the copy.
  PelorixQtrConfig copy = c;
  Parameter list[64];
  const int n = parameters(copy, list);
  for (int k = 0; k < n; ++k) line(list[k].name, number(list[k].i ? *list[k].i : *list[k].d));
  line("iReference", number(c.iReference));
  line("iMaxGap_days", number(c.iMaxGap_days));
  line("dMeterType", number(c.tMeter.dMeterType));
  // The default road adds no line: its text (and hash) is that of a configuration without a road.
  if (c.iRoad != PELORIX_QTR_ROAD_ORIFICE) line("iRoad", number(c.iRoad));
  if (c.iRoad == PELORIX_QTR_ROAD_LINEAR) line("dMeterFactor", number(c.tMeter.dMeterFactor));
  for (int k = 0; k < NUMBEROFCOMPONENTS; ++k)
    s.append("dNG_Compents.").append(inputs::kComponents[k].name).append("=").append(number(c.tMeter.dNG_Compents[k])).append("\n");
  return s;
}

// Writes v into c and puts the former value in old. On false neither is changed. A double is
// stored without a range check, so the caller has to run configFault on the result, as Run::events
// does on its working copy.
bool setParameter(PelorixQtrConfig& c, const std::string& name, double v, double& old) {
  static const std::string kComposition = "dNG_Compents.";
  // Components are matched by the names in inputs::kComponents, the same table canonicalText
  // prints from, so each component name in that text is also a valid event parameter.
  if (name.compare(0, kComposition.size(), kComposition) == 0) {
    const std::string component = name.substr(kComposition.size());
    for (int k = 0; k < NUMBEROFCOMPONENTS; ++k)
      if (component == inputs::kComponents[k].name) {
        old = c.tMeter.dNG_Compents[k];
        c.tMeter.dNG_Compents[k] = v;
        return true;
      }
    return false;
  }
  // Handled apart from the list because canonicalText prints every entry of the list, while this
  // factor belongs in the text of the linear road alone.
  if (name == "dMeterFactor") {  // m³ per pulse of a linear meter
    old = c.tMeter.dMeterFactor;
    c.tMeter.dMeterFactor = v;
    return true;
  }
  Parameter list[64];
  const int n = parameters(c, list);
  for (int k = 0; k < n; ++k) {
    if (name != list[k].name) continue;
    if (list[k].i) {
      // The negated comparison also refuses NaN, and the limit keeps the value inside the range of
      // int before the cast. A value such as 2.5 is refused rather than cut to 2.
      if (!(std::fabs(v) < 1e9) || v != std::floor(v)) return false;
      old = *list[k].i;
      *list[k].i = static_cast<int>(v);
    } else {
      old = *list[k].d;
      *list[k].d = v;
    }
    return true;
  }
  return false;
}

}  // namespace pelorix::flow_computer
