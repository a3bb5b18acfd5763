#ifndef PELORIX_PELORIXQTR_H
#define PELORIX_PELORIXQTR_H

/*
 * Flow-computer layer: one-second samples of a differential-pressure meter to period and daily
 * quantity transaction records (QTRs), API MPMS 21.1.
 *
 * Each sample adds to the accumulators of its record: flow time (samples with hw above the
 * no-flow cutoff, times the sample interval), the integral value IV = Σ √(hw·Pf)·Δt, the
 * differential integral DPIV = Σ √hw·Δt and the flow-dependent sums of hw, Pf and Tf. When a
 * record closes, the rest of the flow equation (the integral multiplier value, IMV) is evaluated
 * once from the record's averages and V = IMV × IV. Records end at every calculation-period
 * boundary of local time (at most 60 min), at every configuration change and at the contract
 * hour; a daily record sums the records of its contract day.
 *
 * Units of the samples (iUnits): PELORIX_QTR_UNITS_SI hw [kPa], Pf absolute [MPa], Tf [°C];
 * PELORIX_QTR_UNITS_US hw [inH2O at 60 °F], Pf absolute [psia], Tf [°F]. IV and DPIV are in
 * s·√(hw·Pf) and s·√hw of those units. Volumes are m³ at the base conditions of the meter's
 * reference code, energy MJ (superior heating value), mass kg. Times are seconds since
 * 1970-01-01 00:00:00 UTC; local time is UTC plus the offset in force (PelorixQtr_SetUtcOffsets).
 */

#include <stdint.h>

#include "PelorixRecords.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Unit system of the samples. */
#define PELORIX_QTR_UNITS_SI 0
#define PELORIX_QTR_UNITS_US 1

/* Averages that enter the IMV. */
#define PELORIX_QTR_AVERAGE_LINEAR 0    /* flow-time linear averages of hw, Pf and Tf */
#define PELORIX_QTR_AVERAGE_FORMULAIC 1 /* hw = (DPIV/flow time)², Pf = (IV/DPIV)², Tf linear */

/* Flow equation of the IMV (iRoad). */
#define PELORIX_QTR_ROAD_ORIFICE 0  /* OrificeCal: ISO 5167-2 as the flow record computes it (with its roundings) */
#define PELORIX_QTR_ROAD_STANDARD 1 /* MeterCal: ISO 5167-2 orifice of the same constants, unrounded */
#define PELORIX_QTR_ROAD_LINEAR 2   /* linear meter: the record's pulse total × tMeter.dMeterFactor
                                       [m³ per pulse] to base conditions by LinearMeterCal at the
                                       record's flow-time averages of Pf and Tf; a sample flows when
                                       its pulses are above dCutoff; no IV road (IMV NaN) */

/* Weighting of the daily averages of hw, Pf and Tf over the period records. */
#define PELORIX_QTR_DAILY_FLOW_TIME 0
#define PELORIX_QTR_DAILY_VOLUME 1

/* Substitution of a failed input (quality flag set, or a value that is not a finite number). */
#define PELORIX_QTR_SUBSTITUTE_NONE 0      /* the sample is not used: its second is no data */
#define PELORIX_QTR_SUBSTITUTE_LAST_GOOD 1 /* the last good value of the input in this run */
#define PELORIX_QTR_SUBSTITUTE_FIXED 2     /* the configured value of the input */

/* Averages of Pf and Tf in a record without flow. */
#define PELORIX_QTR_NO_FLOW_PLAIN 0 /* plain mean of every sample (flag PELORIX_QTR_ASSUMED_NO_FLOW_MEANS) */
#define PELORIX_QTR_NO_FLOW_NONE 1  /* not reported (NaN) */

/* Quality flags of a sample: the input failed. */
#define PELORIX_QTR_BAD_HW 0x1u
#define PELORIX_QTR_BAD_PF 0x2u
#define PELORIX_QTR_BAD_TF 0x4u
/* The sample carries a live relative density (dRd) or superior heating value (dHv). */
#define PELORIX_QTR_LIVE_RD 0x8u
#define PELORIX_QTR_LIVE_HV 0x10u

/* Flags of a record. */
#define PELORIX_QTR_NO_FLOW 0x1u          /* flow time 0: IV, volume 0; hw average 0 */
#define PELORIX_QTR_NO_DATA 0x2u          /* part of the record has no samples (gap) */
#define PELORIX_QTR_SUBSTITUTED 0x4u      /* an input was substituted in some sample */
#define PELORIX_QTR_CUT_BY_CHANGE 0x8u    /* the record ends at a configuration change */
#define PELORIX_QTR_PARTIAL 0x10u         /* the stream ended before the record's boundary */
#define PELORIX_QTR_IMV_FAILED 0x20u      /* the flow equation at the averages failed: V is NaN */
#define PELORIX_QTR_ASSUMED_NO_FLOW_MEANS 0x40u /* Pf, Tf are plain means of a no-flow record */
#define PELORIX_QTR_CONTRACT_HOUR_CHANGED 0x80u /* daily: the contract hour changed in this day */
#define PELORIX_QTR_ASSUMED_DAILY_WEIGHTING 0x100u /* daily: averages rest on the configured weighting */
#define PELORIX_QTR_REJECTED_SAMPLES 0x200u /* samples out of time order were refused */
#define PELORIX_QTR_CORRECTED 0x400u      /* a correction of an original record */
#define PELORIX_QTR_LIVE_ENERGY 0x800u    /* energy = V × the flow-time average of the live heating value */

/* Kinds of records. */
#define PELORIX_QTR_PERIOD 0
#define PELORIX_QTR_DAILY 1

/* Types of log entries written by a run. */
#define PELORIX_QTR_LOG_CHANGE 1        /* a configuration parameter changed */
#define PELORIX_QTR_LOG_NO_DATA 2       /* a gap in the samples: tFrom .. tTo */
#define PELORIX_QTR_LOG_SUBSTITUTION 3  /* substitution of an input began (dNew 1) or ended (0) */
#define PELORIX_QTR_LOG_REJECTED 4      /* a sample out of time order, refused */
#define PELORIX_QTR_LOG_REFUSED_CHANGE 5 /* an event the run cannot apply (unknown parameter, bad value) */

/* Results of the functions. */
#define PELORIX_QTR_OK 0
#define PELORIX_QTR_BAD_CONFIG (-2)
#define PELORIX_QTR_OUT_OF_ORDER (-3)
#define PELORIX_QTR_NO_MEMORY (-4)
#define PELORIX_QTR_BAD_ARGUMENT (-5)
#define PELORIX_QTR_FINISHED (-6)

#define PELORIX_QTR_TEXT_SIZE 64

/* Configuration of a meter run. tMeter holds the constants of the orifice road exactly as
   OrificeCal takes them (bore and pipe diameters, tappings, materials, reference code,
   composition in mole percent); its live fields dPf, dTf, dDp and dPfType are set from the
   averages. */
typedef struct tagPelorixQtrConfig {
  char szMeterId[PELORIX_QTR_TEXT_SIZE];   /* FMP or meter identifier */
  char szDeviceId[PELORIX_QTR_TEXT_SIZE];  /* electronic and primary device identifier */
  char szCompany[PELORIX_QTR_TEXT_SIZE];   /* company that creates the records */
  int iUnits;                  /* PELORIX_QTR_UNITS_... */
  int iSampleInterval_s;       /* Δt of the samples, 1 to 60 s */
  int iPeriod_min;             /* calculation period, a divisor of 60 */
  int iContractHour;           /* 0 to 23, local time */
  double dCutoff;              /* no-flow cutoff of hw, in the hw unit; flowing when hw > dCutoff */
  int iAveraging;              /* PELORIX_QTR_AVERAGE_... */
  int iDailyWeighting;         /* PELORIX_QTR_DAILY_... */
  int iNoFlowAverages;         /* PELORIX_QTR_NO_FLOW_... */
  int aiSubstitution[3];       /* hw, Pf, Tf: PELORIX_QTR_SUBSTITUTE_... */
  double adSubstitute[3];      /* the fixed values of hw, Pf, Tf in the sample units */
  int iReference;              /* non-zero: also sum the flow equation of every flowing sample */
  PelorixMethods tMethods;     /* gas property methods of the road */
  FlowParSTRUCT tMeter;        /* orifice constants */
  int iMaxGap_days;            /* a sample more than this after the previous one is refused
                                  (0: 400 days), so that one wrong time cannot run the records
                                  through centuries of empty hours */
  int iRoad;                   /* PELORIX_QTR_ROAD_...: the flow equation the IMV is evaluated by */
} PelorixQtrConfig;

/* One sample. */
typedef struct tagPelorixQtrSample {
  int64_t t;       /* UTC seconds */
  double dHw;      /* differential pressure */
  double dPf;      /* static pressure, absolute */
  double dTf;      /* flowing temperature */
  uint32_t uFlags; /* PELORIX_QTR_BAD_..., PELORIX_QTR_LIVE_... */
  double dRd;      /* live real relative density (with PELORIX_QTR_LIVE_RD) */
  double dHv;      /* live superior heating value [MJ/m³ at base conditions] (with PELORIX_QTR_LIVE_HV) */
  double dPulses;  /* pulses of a linear meter counted in the sample's interval */
} PelorixQtrSample;

/* A configuration event: at time t the parameter takes dNew. Parameters are the field names of
   PelorixQtrConfig (dCutoff, iContractHour, iPeriod_min, iAveraging) and of its tMeter
   (dOrificeD, dPipeD, dPtmode, dCbtj, dNG_Compents.<component>, ...). dOld is the value the
   author believes in force; the log records the value that was. */
typedef struct tagPelorixQtrEvent {
  int64_t t;
  char szParameter[PELORIX_QTR_TEXT_SIZE];
  double dOld;
  double dNew;
  char szUser[PELORIX_QTR_TEXT_SIZE];
  char szReason[PELORIX_QTR_TEXT_SIZE];
} PelorixQtrEvent;

/* A log entry written by the run. */
typedef struct tagPelorixQtrLog {
  int iType;                 /* PELORIX_QTR_LOG_... */
  int64_t t;                 /* when it happened (UTC s) */
  int64_t tTo;               /* end of a gap; t otherwise */
  char szParameter[PELORIX_QTR_TEXT_SIZE]; /* parameter, or the input (hw, pf, tf) */
  double dOld;               /* the value in force before */
  double dNew;               /* the value after */
  double dStatedOld;         /* the old value the event stated */
  char szUser[PELORIX_QTR_TEXT_SIZE];
  char szReason[PELORIX_QTR_TEXT_SIZE];
  int64_t lConfigVersion;    /* configuration version in force after the entry */
} PelorixQtrLog;

/* A quantity transaction record. Averages are unrounded. */
typedef struct tagPelorixQtrRecord {
  int iKind;                 /* PELORIX_QTR_PERIOD or PELORIX_QTR_DAILY */
  int64_t lRecord;           /* record number, from 1, counted per kind */
  int64_t tStart, tEnd;      /* UTC s, [tStart, tEnd) */
  int32_t iOffsetStart_s;    /* UTC offset at tStart (local = UTC + offset) */
  int64_t lConfigVersion;    /* configuration in force (0 the initial one, +1 per change) */
  int64_t nSamples;          /* samples used */
  int64_t nFlowing;          /* samples above the cutoff */
  double dFlowTime_s;        /* flow time [s] */
  double dNoData_s;          /* time without samples [s] */
  double dIV;                /* integral value Σ √(hw·Pf)·Δt */
  double dDPIV;              /* differential integral Σ √hw·Δt */
  double dExtension;         /* average extension IV / flow time (0 without flow) */
  double dHw, dPf, dTf;      /* flow-time linear averages (no flow: see iNoFlowAverages) */
  double dHwImv, dPfImv, dTfImv; /* the averages the IMV was evaluated at */
  double dIMV;               /* integral multiplier value, m³ per unit of IV */
  double dVolume;            /* V = IMV × IV [m³ at base conditions] */
  double dEnergy;            /* [MJ] */
  double dMass;              /* [kg] */
  double dVolumeRef;         /* reference mode: Σ q(hwᵢ, Pfᵢ, Tfᵢ)·Δt [m³]; NaN otherwise */
  double dAveragingError;    /* reference mode: V / dVolumeRef − 1; NaN otherwise */
  double dFaultFlowTime_s;   /* flow time with a substituted input */
  double dFaultIV;           /* IV of those samples */
  double dFaultVolume;       /* IMV × dFaultIV */
  uint32_t uFlags;           /* PELORIX_QTR_... record flags */
  int32_t lStatus;           /* status of the flow equation at the averages (NORMAL when not run) */
  int64_t lFirst, lLast;     /* daily: the period records it sums; period: its own number */
  double dRd;                /* flow-time average of the live relative density; NaN without one */
  double dHv;                /* flow-time average of the live heating value [MJ/m³]; NaN without one */
  double dPulses;            /* pulse total of the flowing samples (linear road) */
} PelorixQtrRecord;

/* Start of a UTC-offset rule: from time t (UTC s) local time is UTC + iOffset_s. */
typedef struct tagPelorixQtrOffset {
  int64_t t;
  int32_t iOffset_s;
} PelorixQtrOffset;

typedef struct tagPelorixQtrRun PelorixQtrRun;

/// A configuration with the defaults: US units, Δt 1 s, 60 min, contract hour 0, cutoff 0,
/// linear averages, flow-time daily weighting, plain no-flow means, no substitution.
void PelorixQtr_DefaultConfig(PelorixQtrConfig* ptConfig);
/// A new run, or NULL for a refused configuration (*piResult PELORIX_QTR_BAD_CONFIG) or no
/// memory (PELORIX_QTR_NO_MEMORY); piResult may be NULL.
PelorixQtrRun* PelorixQtr_Create(const PelorixQtrConfig* ptConfig, int* piResult);
/// Frees a run (NULL is allowed).
void PelorixQtr_Destroy(PelorixQtrRun* ptRun);
/// Sets the UTC-offset rules (sorted by t; before the first one the first offset holds) before
/// the first sample; PELORIX_QTR_BAD_ARGUMENT when unsorted or late.
int PelorixQtr_SetUtcOffsets(PelorixQtrRun* ptRun, const PelorixQtrOffset* ptOffsets, int nOffsets);
/// Adds nSamples samples in time order; a sample not after the previous one is refused and
/// logged (PELORIX_QTR_OUT_OF_ORDER, the others are used).
int PelorixQtr_Push(PelorixQtrRun* ptRun, const PelorixQtrSample* ptSamples, int nSamples);
/// Applies a configuration event at its time (not before the last sample or event); it cuts
/// the record there. PELORIX_QTR_BAD_ARGUMENT for an unknown parameter or a refused value (logged).
int PelorixQtr_Event(PelorixQtrRun* ptRun, const PelorixQtrEvent* ptEvent);
/// Applies nEvents events of one time as one change: checked together (a composition whose
/// components change at once), one cut, one configuration version, a log entry each; refused
/// as a whole (each logged) when one is refused. PELORIX_QTR_BAD_ARGUMENT also for mixed times.
int PelorixQtr_Events(PelorixQtrRun* ptRun, const PelorixQtrEvent* ptEvents, int nEvents);
/// Closes the open records at the end of the stream.
int PelorixQtr_Finish(PelorixQtrRun* ptRun);
/// The next finished record into ptRecord: 1, or 0 when none is waiting.
int PelorixQtr_NextRecord(PelorixQtrRun* ptRun, PelorixQtrRecord* ptRecord);
/// The next log entry into ptLog: 1, or 0 when none is waiting.
int PelorixQtr_NextLog(PelorixQtrRun* ptRun, PelorixQtrLog* ptLog);
/// The configuration in force, as canonical text (one "name=value" a line, every parameter
/// that affects a result); the length, which may exceed nSize (the text is cut, NUL-ended).
int PelorixQtr_ConfigText(const PelorixQtrRun* ptRun, char* szText, int nSize);

/// Correction of a constant (composition, bore, pipe, reference): IV kept, IMV evaluated anew
/// at the record's averages with the corrected configuration, V = IMV × IV.
int PelorixQtr_CorrectImv(const PelorixQtrConfig* ptCorrected, const PelorixQtrRecord* ptOriginal,
                          PelorixQtrRecord* ptCorrectedRecord);
/// Correction of a differential span error k (true hw = k × recorded hw): IV and DPIV scaled by
/// √k, the hw averages by k, IMV evaluated anew.
int PelorixQtr_CorrectSpan(const PelorixQtrConfig* ptConfig, const PelorixQtrRecord* ptOriginal, double dK,
                           PelorixQtrRecord* ptCorrectedRecord);
/// Start date of a correction whose start is unknown (43 CFR 3175.92(f)): the half-way day
/// between the last and the present verification (dates as y, m, d), rounded up to a whole day;
/// with iMonthStart non-zero the first day of its month. Returns PELORIX_QTR_BAD_ARGUMENT for a
/// date that does not exist or a present verification before the last.
int PelorixQtr_CorrectionStart(int iLastY, int iLastM, int iLastD, int iNowY, int iNowM, int iNowD,
                               int iMonthStart, int* piY, int* piM, int* piD);

#ifdef __cplusplus
}

/* C++: the run as an object that owns its handle, over the functions above. */
namespace pelorix {

class QtrRun {
 public:
  /// A run of a configuration; ok() is false (result() says why) when it was refused.
  explicit QtrRun(const PelorixQtrConfig& config) : run_(PelorixQtr_Create(&config, &result_)) {}
  ~QtrRun() { PelorixQtr_Destroy(run_); }
  QtrRun(const QtrRun&) = delete;
  QtrRun& operator=(const QtrRun&) = delete;
  QtrRun(QtrRun&& other) noexcept : result_(other.result_), run_(other.run_) { other.run_ = nullptr; }
  QtrRun& operator=(QtrRun&& other) noexcept {
    if (this != &other) {
      PelorixQtr_Destroy(run_);
      run_ = other.run_;
      result_ = other.result_;
      other.run_ = nullptr;
    }
    return *this;
  }
  bool ok() const { return run_ != nullptr; }
  int result() const { return result_; }
  int setUtcOffsets(const PelorixQtrOffset* offsets, int n) { return PelorixQtr_SetUtcOffsets(run_, offsets, n); }
  int push(const PelorixQtrSample& s) { return PelorixQtr_Push(run_, &s, 1); }
  int push(const PelorixQtrSample* s, int n) { return PelorixQtr_Push(run_, s, n); }
  int event(const PelorixQtrEvent& e) { return PelorixQtr_Event(run_, &e); }
  int finish() { return PelorixQtr_Finish(run_); }
  /// The next finished record or log entry; false when none is waiting.
  bool next(PelorixQtrRecord& r) { return PelorixQtr_NextRecord(run_, &r) == 1; }
  bool next(PelorixQtrLog& e) { return PelorixQtr_NextLog(run_, &e) == 1; }
  PelorixQtrRun* handle() const { return run_; }

 private:
  int result_ = PELORIX_QTR_OK;  // set by the creation of run_, so declared before it
  PelorixQtrRun* run_;
};

}  // namespace pelorix
#endif

#endif /* PELORIX_PELORIXQTR_H */
