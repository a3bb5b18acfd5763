// The checked inputs of one meter run (flow record) or one gas state (gas record): numbers in,
// field errors out. Every front end (the pelorix program, the Python package, a C caller
// through InputCheck.h) refuses the same inputs with the same words.
//
// Only numbers: a front end that reads text turns it into numbers in the record's units
// first (units, decimal commas, names of codes) and reports what it cannot read itself. What
// it read from a text it may pass on as `shown`, the value as its user wrote it, so that the
// messages quote the user's own text.
//
//   pelorix::inputs::Checker c(pelorix::inputs::RecordKind::MeterRun);
//   c.set(pelorix::inputs::FlowInput::dPf, 1.48);
//   ...
//   c.setComposition(composition);
//   std::vector<pelorix::inputs::FieldError> errors = c.finish();
//   if (errors.empty()) OrificeCal(&c.flow(), ...);
//
// Includes only the public headers and the standard library.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "PelorixRecords.h"
#include "../kernel/constants.h"

namespace pelorix::inputs {

// The constants of the calculation that a front end converts its units with.
using kernel::absolutePressure;
using kernel::kCelsiusZero_K;
using kernel::kStandardAtmosphere_Pa;

// A value that could not be used: the field (or component, option, key) and the reason.
struct FieldError {
  std::string field;
  std::string reason;
  std::string text() const { return field + ": " + reason; }
};
using FieldErrors = std::vector<FieldError>;

// The 21 components in the order of the composition arrays.
struct ComponentName {
  const char* name;     // "carbon dioxide"
  const char* formula;  // "CO2"
};
extern const ComponentName kComponents[NUMBEROFCOMPONENTS];

// A named reference condition: the code and, for code 3, the base state it sets.
struct ReferenceName {
  const char* name;
  int code;
  double pb_Pa, tb_K;
  const char* meaning;
};
extern const ReferenceName kReferenceNames[6];

// Base conditions of reference-condition codes 0, 1, 2 (false for any other code).
bool baseConditions(int code, double* p_Pa, double* T_K);

// Shortest text that reads back as the same double ("0.5792", "1578100", "1e-05"); "nan",
// "inf", "-inf" for the others.
std::string formatShortest(double value);

// What the inputs describe.
enum class RecordKind { MeterRun, GasState };

// Input fields of the flow record, in the order of FlowParSTRUCT, in the units the record
// takes (MPa, kPa, °C, mm at 20 °C). The composition is set apart (setComposition).
enum class FlowInput : int {
  dCbtj, dPb_M, dTb_M, dPb_E, dTb_E, dPatm, dMeterType, dCoreType, dPtmode, dPipeType, dPipeD,
  dPipeMaterial, dOrificeD, dOrificeMaterial, dPf, dPfType, dTf, dDp, dMeterFactor, dPulseNum,
};
constexpr int kFlowInputCount = 20;
// Input fields of a gas state in the gas record's units (Pa, K).
enum class GasInput : int { dCbtj, dPb, dTb, dPf, dTf };
constexpr int kGasInputCount = 5;

// The field's name as the record spells it; nullptr outside the list.
const char* fieldName(FlowInput f);
const char* fieldName(GasInput f);
// True for the fields held as int (codes).
bool isCode(FlowInput f);
bool isCode(GasInput f);

// The refusal of a value that is no code of the field (dCbtj, dPtmode, dPfType, dPipeType,
// dPipeMaterial, dOrificeMaterial), quoting the value as shown ("'12'"): "'12' is no pipe
// type (0 to 11, see --help)". Empty for a field without a list of codes.
std::string unknownCode(std::string_view field, const std::string& shown);

// Composition in mole percent, by component index, with a mark for each component given.
struct Composition {
  std::array<double, NUMBEROFCOMPONENTS> pct{};
  std::array<bool, NUMBEROFCOMPONENTS> given{};
  bool any() const;
};

// Adds one component in mole percent to `c`; `key` names it in messages. Refuses (into
// `errors`) a component given twice, a value that is not a finite number and a negative one.
bool addComponent(Composition& c, int index, double pct, const std::string& key, FieldErrors& errors);

// Checks the plenum velocity of a nozzle (the gas velocity upstream of the throat) [m/s]:
// refuses, into `errors` under `field`, a value that is not a finite number and a negative one
// (a velocity toward the nozzle is counted positive). One at or above the upstream speed of
// sound is known only after the calculation: there C* is not a number and flagged.
bool checkPlenumVelocity(double v, const std::string& field, FieldErrors& errors);

// Largest difference of a composition's sum from 100 % that is scaled without `normalize`,
// as a fraction of the whole (0.01 %); sums closer to 100 % than kSumRounding are rounding
// of the addition itself and are left as they are.
constexpr double kSumTolerance = 1e-4;
constexpr double kSumRounding = 1e-12;

struct Options {
  bool normalize = false;  // scale a composition whose sum is off by more than the tolerance
  // Atmospheric pressure for a gauge flowing pressure of a gas state, and the dPatm of a meter
  // run with a gauge pressure that gives none, Pa; NaN: none given.
  double atmospheric_Pa = std::numeric_limits<double>::quiet_NaN();
};

// Gathers the values of one record field by field, then checks them together. Values that
// are refused on their own are not stored (the field stays 0) and count as failed: the
// checks of the whole record that need them are skipped, so that one fault is told once.
class Checker {
 public:
  explicit Checker(RecordKind kind, const Options& options = Options());

  // Stores a field's value after the checks of the value alone: a code is a whole number the
  // calculation knows, a temperature not below absolute zero, every value a finite number.
  // `shown`: the value as its writer gave it, quoted, for the messages; empty: its shortest
  // text. Returns false if refused.
  bool set(FlowInput f, double value, const std::string& shown = std::string());
  bool set(GasInput f, double value, const std::string& shown = std::string());
  // Marks a field given without a value (its text could not be read; the reader has told why).
  void markGiven(int index) { given_ |= 1u << index; }
  bool given(int index) const { return given_ >> index & 1u; }
  // The unit of the static (meter run) or flowing (gas state) pressure said gauge (1) or
  // absolute (0).
  void setPressureGauge(int gauge) { pressureGauge_ = gauge; }
  // The reference condition was given by name; a name of code 3 fixes the base state.
  void setNamedReference(const ReferenceName* r) { namedReference_ = r; }
  // One component in mole percent; `key` names it in messages. Refuses a negative value, a
  // value that is not a finite number, and a component given twice.
  bool setComponent(int index, double pct, const std::string& key);
  // A whole composition; `failed`: some of it could not be read (its sum is not judged).
  void setComposition(const Composition& c, bool failed = false);
  void markCompositionFailed() { compositionFailed_ = true; }
  const Composition& composition() const { return composition_; }
  void addError(FieldError e) { errors_.push_back(std::move(e)); }

  // The checks of the record without those of the composition (the errors of the values
  // before them), then `finishComposition`. `finish` does both.
  FieldErrors finishRecord();
  void finishComposition(FieldErrors& errors, const char* field = nullptr);
  FieldErrors finish();

  RecordKind kind() const { return kind_; }
  // The record as checked: flow inputs in the record's units; gas adMixture (fractions), dCbtj,
  // dPb, dPf [Pa], dTb, dTf [K].
  const FlowParSTRUCT& flow() const { return flow_; }
  const NGParSTRUCT& gas() const { return gas_; }
  double givenSumPercent() const { return givenSumPercent_; }  // sum of the composition as given
  bool normalized() const { return normalized_; }  // the composition was scaled to sum to 1

 private:
  bool refuse(const char* field, std::string reason);
  bool setCode(const char* field, double value, const std::string& shown, int& into);
  bool failed(const FieldErrors& errors, const char* name) const;
  bool givenName(const char* name) const;
  void fixBase(FieldErrors& errors, const char* name, double value, double& field) const;
  bool finishBase(FieldErrors& errors, int code, const char* pName, const char* tName, double& p, double& t) const;
  void finishFlowState(FieldErrors& errors);
  void finishMeter(FieldErrors& errors);
  void finishOrifice(FieldErrors& errors);
  void finishGas(FieldErrors& errors);

  RecordKind kind_;
  Options options_;
  FlowParSTRUCT flow_;
  NGParSTRUCT gas_;
  std::uint32_t given_ = 0;  // bit per FlowInput or GasInput
  int pressureGauge_ = -1;
  const ReferenceName* namedReference_ = nullptr;
  Composition composition_;
  bool compositionFailed_ = false;
  double givenSumPercent_ = 100.0;
  bool normalized_ = false;
  FieldErrors errors_;
};

// The checks of a whole flow record as OrificeCal and OFlowCal take it: every field that the
// calculation reads is given (dPb_M and dTb_M only for code 3; dPatm only for a gauge static
// pressure), the composition in mole percent is checked as given, not
// scaled.
FieldErrors checkFlowRecord(const FlowParSTRUCT& flow);
// The checks of a gas record as GasCal, SOS and Crit take it: reference code, base and
// flowing state, and the mole fractions (judged as mole percent, 100 times them).
FieldErrors checkGasRecord(const NGParSTRUCT& gas);

}  // namespace pelorix::inputs
