// The streaming run of a meter: samples and configuration events in, period and daily records
// and log entries out. Its memory is that of one open period and one open day, whatever the
// length of the stream.
#ifndef PELORIX_SRC_FLOW_COMPUTER_QTR_RUN_H
#define PELORIX_SRC_FLOW_COMPUTER_QTR_RUN_H

#include <cstdint>
#include <functional>
#include <string>

#include "PelorixQtr.h"
#include "contract_time.h"

namespace pelorix::flow_computer {

// A reading of input k (0 hw, 1 Pf, 2 Tf) the road can take: finite, an absolute static
// pressure above 0, a temperature above absolute zero (any hw: below the cutoff is no flow).
bool plausibleReading(int units, int k, double v);
// Checks a configuration; empty when fine, else the first fault.
std::string configFault(const PelorixQtrConfig& c);
// Every parameter that affects a result, one "name=value" a line, values in round-trip form.
std::string canonicalText(const PelorixQtrConfig& c);
// Sets parameter `name` of the configuration to v; false for an unknown name. `old` gets the
// value that was.
bool setParameter(PelorixQtrConfig& c, const std::string& name, double v, double& old);

// The sums of one record.
struct Accumulator {
  std::int64_t start = 0, end = 0;
  std::int64_t n = 0, nFlow = 0;
  double sumHw = 0, sumPf = 0, sumTf = 0;            // flowing samples
  double sumSqrtHw = 0, sumExt = 0;                  // Σ√hw, Σ√(hw·Pf), flowing samples
  double allPf = 0, allTf = 0;                       // every sample
  double faultN = 0, faultExt = 0;                   // flowing samples with a substituted input
  double sumRd = 0, nRd = 0, sumHv = 0, nHv = 0;     // live inputs, flowing samples
  double allRd = 0, allNRd = 0, allHv = 0, allNHv = 0;  // live inputs, every sample
  double refVolume = 0;                              // Σ q·Δt of the reference mode
  double pulses = 0;                                 // pulse total, flowing samples
  std::uint32_t flags = 0;
};

class Run {
 public:
  using RecordSink = std::function<void(const PelorixQtrRecord&)>;
  using LogSink = std::function<void(const PelorixQtrLog&)>;

  Run(const PelorixQtrConfig& config, RecordSink records, LogSink log);
  bool setUtcOffsets(const PelorixQtrOffset* rules, int n);
  int push(const PelorixQtrSample& s);
  int event(const PelorixQtrEvent& e);
  int events(const PelorixQtrEvent* list, int n);  // n changes at one instant, as one
  int finish();
  const PelorixQtrConfig& config() const { return config_; }

 private:
  void openPeriod(std::int64_t start);
  void advanceTo(std::int64_t t);         // closes every record that ends at or before t
  void closePeriod(std::int64_t end, std::uint32_t extraFlags);
  void addToDay(const PelorixQtrRecord& r);
  void closeDay(std::int64_t end);
  bool inputValue(int k, double raw, bool bad, double& value);
  void logSubstitution(int k, bool on, std::int64_t t);

  PelorixQtrConfig config_;
  RecordSink records_;
  LogSink log_;
  LocalClock clock_;
  std::int64_t configVersion_ = 0;
  std::int64_t periodNumber_ = 0, dayNumber_ = 0;
  bool open_ = false, finished_ = false, started_ = false;
  std::int64_t lastT_ = INT64_MIN;       // time of the last sample or event
  bool haveSample_ = false;
  std::int64_t lastSampleT_ = 0;
  Accumulator period_;
  std::int64_t dayEnd_ = 0;
  PelorixQtrRecord day_{};
  double dayHw_ = 0, dayPf_ = 0, dayTf_ = 0, dayWeight_ = 0;   // weighted sums of the averages
  double dayPfAll_ = 0, dayTfAll_ = 0, dayAllWeight_ = 0;      // no-flow means, by sample count
  double dayRd_ = 0, dayRdWeight_ = 0, dayHv_ = 0, dayHvWeight_ = 0;  // live inputs, by flow time
  bool dayOpen_ = false;
  double lastGood_[3] = {0, 0, 0};
  bool haveGood_[3] = {false, false, false};
  bool substituting_[3] = {false, false, false};
};

// A record corrected for a constant: IMV evaluated anew with `corrected`, IV kept.
bool correctImv(const PelorixQtrConfig& corrected, const PelorixQtrRecord& original, PelorixQtrRecord& out);
// A record corrected for a differential span error k.
bool correctSpan(const PelorixQtrConfig& config, const PelorixQtrRecord& original, double k, PelorixQtrRecord& out);
// Start day (days since 1970-01-01) of a correction whose start is unknown: the half-way day
// between two verifications, rounded up to a whole day.
std::int64_t halfWayDay(std::int64_t lastVerification, std::int64_t presentVerification);

}  // namespace pelorix::flow_computer

#endif  // PELORIX_SRC_FLOW_COMPUTER_QTR_RUN_H
