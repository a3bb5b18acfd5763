// pelorix._pelorix.gas_rows: the rows of pelorix.gas. Where only the flowing pressure,
// temperature and plenum velocity vary from row to row (one composition, reference code and
// base state for all rows), every row's pressure and temperature are finite and above zero and
// every row's plenum velocity passes its check, the first row goes through the command line's
// input checks, and the states through one GasCalStates call a block of rows: each row's result
// is completed as the row layer completes it (range flags, withheld and non-finite values). Any
// other rows take record_rows. Included by module.cpp after record_rows.

// Rows handed to GasCalStates at a time.
constexpr std::size_t kStateBlock = 256;

py::dict gasRows(std::size_t rows, const py::dict& fields, const DoubleArray& percent,
                 const std::vector<bool>& named, const DoubleArray& plenum, bool normalize,
                 const std::string& methods, bool cstar,
                 const std::map<std::string, std::string>& rename, int threads,
                 const std::string& atmospheric) {
  const auto general = [&] {
    return recordRows("gas", rows, fields, percent, named, plenum, normalize, methods, cstar,
                      rename, threads, atmospheric);
  };
  const std::vector<RecordInput> inputs = recordInputs(RowKind::Gas, rows, fields);
  if (rows == 0 || named.size() != NUMBEROFCOMPONENTS) return general();
  const Rows pct = rowsOf(percent, rows, NUMBEROFCOMPONENTS, "composition");
  const Rows velocity = rowsOf(plenum, rows, 1, "plenum_velocity");
  const RecordInput* pressure = nullptr;
  const RecordInput* temperature = nullptr;
  for (const RecordInput& in : inputs) {
    if (in.name == "dPf") pressure = &in;
    else if (in.name == "dTf") temperature = &in;
    else if (in.rows.stride != 0) return general();
    if (in.texts) return general();  // values with units: each row through the checks
  }
  if (pct.stride != 0 || pressure == nullptr || temperature == nullptr) return general();
  const std::string velocityField = "--plenum-velocity";
  pelorix::inputs::FieldErrors velocityErrors;
  for (std::size_t i = 0; i < rows; ++i) {
    const double p = pressure->rows.at(i), T = temperature->rows.at(i);
    if (!(std::isfinite(p) && std::isfinite(T) && p > 0.0 && T > 0.0)) return general();
    if (!pelorix::inputs::checkPlenumVelocity(velocity.at(i), velocityField, velocityErrors)) return general();
  }

  // The first row through the input checks, as record_rows takes every row.
  InputOptions options = inputOptions(normalize, methods, cstar);
  if (!atmospheric.empty()) options.atmospheric_Pa = atmosphericPressure(atmospheric);
  InputBuilder builder(RowKind::Gas, options);
  Composition composition;
  for (int c = 0; c < NUMBEROFCOMPONENTS; ++c) {
    composition.pct[c] = pct(0)[c];
    composition.given[c] = named[c];
  }
  builder.setComposition(composition, false);
  builder.setPlenumVelocity(velocity.at(0));
  for (const RecordInput& in : inputs) in.set(builder, 0);
  if (!builder.finish().empty()) return general();
  const Inputs first = builder.inputs();
  // The other rows' numbers go to the record as they are: only where the checks took the first
  // row's as they are too (no gauge pressure made absolute, no unit converted).
  if (!(first.gas.dPf == pressure->rows.at(0) && first.gas.dTf == temperature->rows.at(0))) return general();
  if (first.quality.enabled || first.uncertainty) return general();
  NGParSTRUCT gas = first.gas;
  gas.bForceUpdate = 1;  // every row a fresh record, as the row layer computes it

  Outcomes out(outputColumns(RowKind::Gas), rows);
  const std::size_t blocks = (rows + kStateBlock - 1) / kStateBlock;
  forEachRow(blocks, threads, [&](std::size_t b) {
    const std::size_t begin = b * kStateBlock, n = std::min(kStateBlock, rows - begin);
    std::vector<NGParSTRUCT> records(n);
    std::vector<double> v(n), pf(n), tf(n);  // one value a state, where a field holds one for all
    for (std::size_t j = 0; j < n; ++j) {
      v[j] = velocity.at(begin + j);
      pf[j] = pressure->rows.at(begin + j);
      tf[j] = temperature->rows.at(begin + j);
    }
    GasCalStates(&gas, pf.data(), tf.data(), static_cast<int>(n), v.data(), first.methods, records.data(),
                 nullptr, nullptr);
    for (std::size_t j = 0; j < n; ++j) {
      RowOutcome row;
      row.calculated = true;
      Result& r = row.result;
      r.in = first;
      r.in.gas.dPf = pf[j];
      r.in.gas.dTf = tf[j];
      r.in.plenumVelocity = v[j];
      r.flow = r.in.flow;
      r.gas = records[j];
      r.flags = RangeCheck_GasEos(&r.gas, first.methods.iEos);
      r.noHeatingValue = !baseConditions(r.in.gas.dCbtj, nullptr, nullptr);
      completeResult(r);
      out.store(begin + j, std::move(row), nullptr, nullptr);
    }
  });
  std::vector<std::string> names;
  for (const OutputColumn& c : out.columns) names.push_back(c.name);
  return out.result(names);
}
