// The C interface of the flow-computer layer (PelorixQtr.h) over pelorix::flow_computer.
#include "PelorixQtr.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <exception>
#include <new>
#include <string>

#include "contract_time.h"
#include "qtr_run.h"

namespace fc = pelorix::flow_computer;

// A run and the records and log entries it has finished that the caller has not taken yet.
struct tagPelorixQtrRun {
  // Both sinks capture this, so the object has to stay at the address where it was built: a copied
  // or moved run would go on filling the queues of the old one.
  explicit tagPelorixQtrRun(const PelorixQtrConfig& c)
      : run(c, [this](const PelorixQtrRecord& r) { records.push_back(r); },
            [this](const PelorixQtrLog& e) { logs.push_back(e); }) {}
  // Declared before the queues and therefore constructed before them, which works because the
  // constructor of Run stores the sinks without calling them.
  fc::Run run;
  std::deque<PelorixQtrRecord> records;
  std::deque<PelorixQtrLog> logs;
};

extern "C" void PelorixQtr_DefaultConfig(PelorixQtrConfig* ptConfig) {
  if (!ptConfig) return;
  // Everything not set below stays zero, the texts and the meter's dimensions included, so the
  // caller still has to describe the meter before PelorixQtr_Create.
  std::memset(ptConfig, 0, sizeof *ptConfig);
  ptConfig->iUnits = PELORIX_QTR_UNITS_US;
  ptConfig->iSampleInterval_s = 1;
  ptConfig->iPeriod_min = 60;
  ptConfig->tMethods.iProperties = PELORIX_PROPERTIES_EXACT;
  ptConfig->tMethods.iCstar = PELORIX_CSTAR_NONE;
  ptConfig->tMeter.dPfType = 1;
}

// Returns null on failure and puts the reason in piResult, which may itself be null. The
// configuration is checked here because Run takes it over without a check of its own.
extern "C" PelorixQtrRun* PelorixQtr_Create(const PelorixQtrConfig* ptConfig, int* piResult) {
  int result = PELORIX_QTR_OK;
  PelorixQtrRun* run = nullptr;
  try {
    if (!ptConfig || !fc::configFault(*ptConfig).empty()) {
      result = PELORIX_QTR_BAD_CONFIG;
    } else {
      // The nothrow form covers the allocation of the object itself; an exception from its
      // construction still ends in the handler below, so none crosses the C boundary.
      run = new (std::nothrow) PelorixQtrRun(*ptConfig);
      if (!run) result = PELORIX_QTR_NO_MEMORY;
    }
  } catch (const std::exception&) {
    result = PELORIX_QTR_NO_MEMORY;
  }
  if (piResult) *piResult = result;
  return run;
}

// Records and log entries still queued are lost with the run, so they have to be taken first.
extern "C" void PelorixQtr_Destroy(PelorixQtrRun* ptRun) { delete ptRun; }

extern "C" int PelorixQtr_SetUtcOffsets(PelorixQtrRun* ptRun, const PelorixQtrOffset* ptOffsets, int nOffsets) {
  if (!ptRun) return PELORIX_QTR_BAD_ARGUMENT;
  try {
    return ptRun->run.setUtcOffsets(ptOffsets, nOffsets) ? PELORIX_QTR_OK : PELORIX_QTR_BAD_ARGUMENT;
  } catch (const std::exception&) {
    return PELORIX_QTR_NO_MEMORY;
  }
}

extern "C" int PelorixQtr_Push(PelorixQtrRun* ptRun, const PelorixQtrSample* ptSamples, int nSamples) {
  if (!ptRun || nSamples < 0 || (nSamples > 0 && !ptSamples)) return PELORIX_QTR_BAD_ARGUMENT;
  int result = PELORIX_QTR_OK;
  try {
    // A rejected sample does not stop the batch: if the second of three is out of order, the third
    // is still used and the call returns PELORIX_QTR_OUT_OF_ORDER. A finished run ends the loop at
    // once, since no later sample could be taken.
    for (int k = 0; k < nSamples; ++k) {
      const int r = ptRun->run.push(ptSamples[k]);
      if (r == PELORIX_QTR_FINISHED) return r;
      if (r != PELORIX_QTR_OK) result = r;
    }
  } catch (const std::exception&) {
    // Samples pushed before the exception remain in the run's sums.
    return PELORIX_QTR_NO_MEMORY;
  }
  return result;
}

extern "C" int PelorixQtr_Event(PelorixQtrRun* ptRun, const PelorixQtrEvent* ptEvent) {
  if (!ptRun || !ptEvent) return PELORIX_QTR_BAD_ARGUMENT;
  try {
    return ptRun->run.event(*ptEvent);
  } catch (const std::exception&) {
    return PELORIX_QTR_NO_MEMORY;
  }
}

extern "C" int PelorixQtr_Events(PelorixQtrRun* ptRun, const PelorixQtrEvent* ptEvents, int nEvents) {
  if (!ptRun || !ptEvents || nEvents <= 0) return PELORIX_QTR_BAD_ARGUMENT;
  try {
    return ptRun->run.events(ptEvents, nEvents);
  } catch (const std::exception&) {
    return PELORIX_QTR_NO_MEMORY;
  }
}

// Closing the run queues its last records, so the caller drains PelorixQtr_NextRecord once more
// after this call.
extern "C" int PelorixQtr_Finish(PelorixQtrRun* ptRun) {
  if (!ptRun) return PELORIX_QTR_BAD_ARGUMENT;
  try {
    return ptRun->run.finish();
  } catch (const std::exception&) {
    return PELORIX_QTR_NO_MEMORY;
  }
}

extern "C" int PelorixQtr_NextRecord(PelorixQtrRun* ptRun, PelorixQtrRecord* ptRecord) {
  // A return of 0 stands for an empty queue as well as for a null argument. Records come out in
  // the order they were finished, so a daily record follows the periods it sums.
  if (!ptRun || !ptRecord || ptRun->records.empty()) return 0;
  *ptRecord = ptRun->records.front();
  ptRun->records.pop_front();
  return 1;
}

extern "C" int PelorixQtr_NextLog(PelorixQtrRun* ptRun, PelorixQtrLog* ptLog) {
  if (!ptRun || !ptLog || ptRun->logs.empty()) return 0;
  *ptLog = ptRun->logs.front();
  ptRun->logs.pop_front();
  return 1;
}

extern "C" int PelorixQtr_ConfigText(const PelorixQtrRun* ptRun, char* szText, int nSize) {
  if (!ptRun) return PELORIX_QTR_BAD_ARGUMENT;
  try {
    const std::string text = fc::canonicalText(ptRun->run.config());
    if (szText && nSize > 0) {
      // One byte is kept for the terminator. With a text of 300 characters and nSize 100, 99 are
      // copied and 300 is returned, so a result of nSize or more tells the caller that the text
      // was cut.
      const std::size_t n = std::min(text.size(), static_cast<std::size_t>(nSize - 1));
      std::memcpy(szText, text.data(), n);
      szText[n] = '\0';
    }
    return static_cast<int>(text.size());
  } catch (const std::exception&) {
    return PELORIX_QTR_NO_MEMORY;
  }
}

// Needs no run: the stored sums of the record and the corrected configuration are enough. A
// refused correction leaves the output record untouched.
extern "C" int PelorixQtr_CorrectImv(const PelorixQtrConfig* ptCorrected, const PelorixQtrRecord* ptOriginal,
                                     PelorixQtrRecord* ptCorrectedRecord) {
  if (!ptCorrected || !ptOriginal || !ptCorrectedRecord) return PELORIX_QTR_BAD_ARGUMENT;
  try {
    return fc::correctImv(*ptCorrected, *ptOriginal, *ptCorrectedRecord) ? PELORIX_QTR_OK : PELORIX_QTR_BAD_ARGUMENT;
  } catch (const std::exception&) {
    return PELORIX_QTR_NO_MEMORY;
  }
}

extern "C" int PelorixQtr_CorrectSpan(const PelorixQtrConfig* ptConfig, const PelorixQtrRecord* ptOriginal, double dK,
                                      PelorixQtrRecord* ptCorrectedRecord) {
  if (!ptConfig || !ptOriginal || !ptCorrectedRecord) return PELORIX_QTR_BAD_ARGUMENT;
  try {
    return fc::correctSpan(*ptConfig, *ptOriginal, dK, *ptCorrectedRecord) ? PELORIX_QTR_OK
                                                                            : PELORIX_QTR_BAD_ARGUMENT;
  } catch (const std::exception&) {
    return PELORIX_QTR_NO_MEMORY;
  }
}

namespace {
bool validDate(int y, int m, int d) {
  if (m < 1 || m > 12 || d < 1 || y < 1 || y > 9999) return false;
  int yy = 0, mm = 0, dd = 0;
  // Converting to a day number and back normalises a day the month does not have: 31 April comes
  // back as 1 May, differs from the input and is refused.
  fc::civilFromDays(fc::daysFromCivil(y, m, d), yy, mm, dd);
  return yy == y && mm == m && dd == d;
}
}  // namespace

extern "C" int PelorixQtr_CorrectionStart(int iLastY, int iLastM, int iLastD, int iNowY, int iNowM, int iNowD,
                                          int iMonthStart, int* piY, int* piM, int* piD) {
  if (!piY || !piM || !piD || !validDate(iLastY, iLastM, iLastD) || !validDate(iNowY, iNowM, iNowD))
    return PELORIX_QTR_BAD_ARGUMENT;
  const std::int64_t last = fc::daysFromCivil(iLastY, iLastM, iLastD);
  const std::int64_t now = fc::daysFromCivil(iNowY, iNowM, iNowD);
  // Equal dates are accepted and give that same day; from 1 January to 11 January the result is 6
  // January.
  if (now < last) return PELORIX_QTR_BAD_ARGUMENT;
  fc::civilFromDays(fc::halfWayDay(last, now), *piY, *piM, *piD);
  if (iMonthStart) *piD = 1;
  return PELORIX_QTR_OK;
}
