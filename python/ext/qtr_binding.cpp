// pelorix.qtr's loop: samples as NumPy arrays and configuration events through one run of the
// flow-computer records, the configuration read and the time-zone rules made by the command
// line's own code.
#include "qtr_binding.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "PelorixQtr.h"
#include "cli/qtr.hpp"

namespace py = pybind11;

namespace {

using Event = std::tuple<int64_t, std::string, double, double, std::string, std::string>;

// The columns of the records of one kind.
struct Columns {
  // Parallel columns: add appends exactly one entry to each, so index k means the same record in
  // all of them.
  std::vector<int64_t> record, start, end, offset, samples, flowing, version, first, last, status;
  std::vector<uint32_t> flags;
  // The keys appear with the first record added. With no records the dict has the fixed columns,
  // empty, but none of the names listed in add. The map hands the names over in alphabetical
  // order.
  std::map<std::string, std::vector<double>> values;
  void add(const PelorixQtrRecord& r) {
    record.push_back(r.lRecord);
    start.push_back(r.tStart);
    end.push_back(r.tEnd);
    offset.push_back(r.iOffsetStart_s);
    samples.push_back(r.nSamples);
    flowing.push_back(r.nFlowing);
    version.push_back(r.lConfigVersion);
    first.push_back(r.lFirst);
    last.push_back(r.lLast);
    status.push_back(r.lStatus);
    flags.push_back(r.uFlags);
    const std::pair<const char*, double> v[] = {
        {"flow_time_s", r.dFlowTime_s}, {"no_data_s", r.dNoData_s}, {"iv", r.dIV}, {"dpiv", r.dDPIV},
        {"average_extension", r.dExtension}, {"hw", r.dHw}, {"pf", r.dPf}, {"tf", r.dTf}, {"hw_imv", r.dHwImv},
        {"pf_imv", r.dPfImv}, {"tf_imv", r.dTfImv}, {"imv", r.dIMV}, {"volume_m3", r.dVolume},
        {"energy_MJ", r.dEnergy}, {"mass_kg", r.dMass}, {"volume_reference_m3", r.dVolumeRef},
        {"averaging_error", r.dAveragingError}, {"fault_flow_time_s", r.dFaultFlowTime_s},
        {"fault_iv", r.dFaultIV}, {"fault_volume_m3", r.dFaultVolume}, {"rd", r.dRd}, {"hv_MJPerM3", r.dHv},
        {"pulses", r.dPulses}};
    for (const auto& [name, value] : v) values[name].push_back(value);
  }
  // Each vector passes through a Python list, so NumPy picks the element type from Python numbers:
  // flags do not come out as uint32, and an empty column becomes float64. It creates Python
  // objects and therefore needs the GIL.
  py::dict dict() const {
    py::dict d;
    d["record"] = py::array(py::cast(record));
    d["start"] = py::array(py::cast(start));
    d["end"] = py::array(py::cast(end));
    d["offset_s"] = py::array(py::cast(offset));
    d["samples"] = py::array(py::cast(samples));
    d["flowing_samples"] = py::array(py::cast(flowing));
    for (const auto& [name, v] : values) d[name.c_str()] = py::array(py::cast(v));
    d["first_record"] = py::array(py::cast(first));
    d["last_record"] = py::array(py::cast(last));
    d["config_version"] = py::array(py::cast(version));
    d["status"] = py::array(py::cast(status));
    d["flags"] = py::array(py::cast(flags));
    return d;
  }
};

// The array arguments are converted to contiguous arrays of the stated type where they are not so
// already, which lets the loop read them through plain pointers.
py::tuple qtrRun(const std::string& configJson, py::array_t<int64_t, py::array::c_style | py::array::forcecast> t,
                 py::array_t<double, py::array::c_style | py::array::forcecast> hw,
                 py::array_t<double, py::array::c_style | py::array::forcecast> pf,
                 py::array_t<double, py::array::c_style | py::array::forcecast> tf,
                 py::array_t<uint32_t, py::array::c_style | py::array::forcecast> flags,
                 py::array_t<double, py::array::c_style | py::array::forcecast> rd,
                 py::array_t<double, py::array::c_style | py::array::forcecast> hv,
                 py::array_t<double, py::array::c_style | py::array::forcecast> pulses, std::vector<Event> events) {
  pelorix::cli::QtrSetup setup;
  std::string error;
  if (!pelorix::cli::readQtrConfigText(configJson, "config", setup, error)) throw py::value_error(error);
  const py::ssize_t n = t.size();
  // The loop indexes all columns with the k of t, so a shorter one would be read past its end. An
  // empty rd, hv or pulses means that the column is not given.
  if (hw.size() != n || pf.size() != n || tf.size() != n || flags.size() != n || (rd.size() != 0 && rd.size() != n) ||
      (hv.size() != 0 && hv.size() != n) || (pulses.size() != 0 && pulses.size() != n))
    throw py::value_error("t, hw, pf, tf, flags (and rd, hv, pulses) must have one length");
  // Lengths are checked here because the texts are later copied with strcpy; a text as long as the
  // limit is refused too, leaving a byte for the terminating zero. Equal times are allowed: 10,
  // 10, 12 passes, while 10, 9 raises an error.
  for (size_t k = 0; k < events.size(); ++k) {
    if (std::get<1>(events[k]).size() >= PELORIX_QTR_TEXT_SIZE || std::get<4>(events[k]).size() >= PELORIX_QTR_TEXT_SIZE ||
        std::get<5>(events[k]).size() >= PELORIX_QTR_TEXT_SIZE)
      throw py::value_error("event " + std::to_string(k) + ": a text is longer than 63 bytes");
    if (k > 0 && std::get<0>(events[k]) < std::get<0>(events[k - 1]))
      throw py::value_error("events must be in time order");
  }
  // The argument checks stand before this call, so their exceptions leave no run behind that would
  // have to be destroyed.
  PelorixQtrRun* run = PelorixQtr_Create(&setup.config, nullptr);
  if (!run) throw py::value_error("config: refused");
  PelorixQtr_SetUtcOffsets(run, setup.offsets.data(), static_cast<int>(setup.offsets.size()));
  Columns periods, days;
  std::vector<PelorixQtrLog> log;
  const int64_t* pt = t.data();
  const double* ph = hw.data();
  const double* pp = pf.data();
  const double* ptf = tf.data();
  const uint32_t* pfl = flags.data();
  // A null pointer marks an optional column as absent for the loop below.
  const double* prd = rd.size() ? rd.data() : nullptr;
  const double* phv = hv.size() ? hv.data() : nullptr;
  const double* ppu = pulses.size() ? pulses.data() : nullptr;
  {
    // Up to the end of this block only plain pointers and C++ values may be used, no Python
    // objects. The array arguments keep the memory behind the pointers alive.
    py::gil_scoped_release unlocked;
    // Empties both queues of the run; daily records go to days, records of any other kind to
    // periods.
    auto drain = [&]() {
      PelorixQtrRecord r;
      while (PelorixQtr_NextRecord(run, &r)) (r.iKind == PELORIX_QTR_DAILY ? days : periods).add(r);
      PelorixQtrLog e;
      while (PelorixQtr_NextLog(run, &e)) log.push_back(e);
    };
    // Index of the first event not yet applied; apply moves it forward, and it never goes back.
    size_t next = 0;
    // The events of one time, as one change.
    auto apply = [&]() {
      // Needs next to be below events.size(). With times 100, 100, 160 and next at 0, the group
      // takes two events and next becomes 2.
      std::vector<PelorixQtrEvent> group;
      const int64_t at = std::get<0>(events[next]);
      for (; next < events.size() && std::get<0>(events[next]) == at; ++next) {
        const Event& ev = events[next];
        PelorixQtrEvent e{};
        e.t = at;
        std::strcpy(e.szParameter, std::get<1>(ev).c_str());
        e.dOld = std::get<2>(ev);
        e.dNew = std::get<3>(ev);
        std::strcpy(e.szUser, std::get<4>(ev).c_str());
        std::strcpy(e.szReason, std::get<5>(ev).c_str());
        group.push_back(e);
      }
      PelorixQtr_Events(run, group.data(), static_cast<int>(group.size()));
    };
    // Events up to and including a sample's time go in before that sample: with samples at 100 and
    // 160, an event at 130 or at 160 takes effect ahead of the second one.
    for (py::ssize_t k = 0; k < n; ++k) {
      while (next < events.size() && std::get<0>(events[next]) <= pt[k]) apply();
      // Pulses are handed on as they stand, a NaN included, unlike rd and hv, which are tested
      // first.
      PelorixQtrSample s{pt[k], ph[k], pp[k], ptf[k], pfl[k], 0.0, 0.0, ppu ? ppu[k] : 0.0};
      // A live reading where the column has a number.
      if (prd && std::isfinite(prd[k])) {
        s.dRd = prd[k];
        // The bit is added to the flags the caller gave; for a NaN or infinite reading they stay
        // unchanged.
        s.uFlags |= PELORIX_QTR_LIVE_RD;
      }
      if (phv && std::isfinite(phv[k])) {
        s.dHv = phv[k];
        s.uFlags |= PELORIX_QTR_LIVE_HV;
      }
      PelorixQtr_Push(run, &s, 1);
      // Drains at k = 0, 4096, 8192 and so on, so output is collected during a long run and not
      // only at its end.
      if ((k & 4095) == 0) drain();
    }
    while (next < events.size()) apply();
    // Events later than the last sample are applied before the run is finished, and the drain
    // comes after it to collect what is still queued.
    PelorixQtr_Finish(run);
    drain();
  }
  PelorixQtr_Destroy(run);
  py::list entries;
  for (const PelorixQtrLog& e : log) {
    py::dict d;
    d["type"] = e.iType;
    d["t"] = e.t;
    d["to"] = e.tTo;
    // pybind11 decodes a std::string as UTF-8 when it makes the Python str, so bytes that are not
    // valid UTF-8 raise an error here.
    d["parameter"] = std::string(e.szParameter);
    d["old"] = e.dOld;
    d["new"] = e.dNew;
    d["stated_old"] = e.dStatedOld;
    d["user"] = std::string(e.szUser);
    d["reason"] = std::string(e.szReason);
    d["config_version"] = e.lConfigVersion;
    entries.append(d);
  }
  return py::make_tuple(periods.dict(), days.dict(), entries);
}

}  // namespace

void registerQtr(py::module_& m) {
  m.def("qtr_run", &qtrRun, py::arg("config"), py::arg("t"), py::arg("hw"), py::arg("pf"), py::arg("tf"),
        py::arg("flags"), py::arg("rd"), py::arg("hv"), py::arg("pulses"), py::arg("events"));
}
