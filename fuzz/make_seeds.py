#!/usr/bin/python3
"""Writes the seed corpus of the fuzz targets into fuzz/corpus/<target>/.

The gas and flow targets read a program of operations (see gas_fuzz.cpp and flow_fuzz.cpp);
the seeds below are programs for ordinary and for known difficult states. The command-line
targets take a selector byte and a file. Run with /usr/bin/python3 from any directory.
"""
import math
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
CORPUS = HERE / "corpus"
TESTS_CLI = HERE.parent / "tests" / "cli"


def u8(v):
    return bytes([v & 0xFF])


def u16(v):
    return struct.pack("<H", max(0, min(65535, int(round(v)))))


def raw(v):
    return struct.pack("<d", v)


def lin(v, lo, hi):
    return u16((v - lo) / (hi - lo) * 65535)


def log(v, lo, hi):
    return u16(math.log(v / lo) / math.log(hi / lo) * 65535)


# --- gas target ------------------------------------------------------------------------
def g_gas(n):
    return u8(0) + u8(n)


def g_state(p_pa, t_k):
    return u8(2) + log(p_pa, 1.0e3, 6.0e7) + lin(t_k, 100.0, 500.0)


def g_raw_state(p_pa, t_k):
    return u8(3) + raw(p_pa) + raw(t_k)


def g_base_log(p_pa, t_k):
    return u8(4) + u8(1) + log(p_pa, 1.0, 3.0e8) + lin(t_k, 100.0, 500.0)


def g_flag(v):
    return u8(6) + u8(v)


def g_zero():
    return u8(8)


def g_swap():
    return u8(9)


SOS, CRIT, CRIT_V, DETAIL, THERM_RUN, THERM_H, THERM_S, HS_MODE, GASCAL, GASSTATECAL = range(10)
EXACT, QUADRATURE = 0, 1
NONE, CSTAR_EXACT, SEARCH = 0, 1, 2
DETAIL_EOS, GERG = 0, 1


def g_methods(properties, cstar, eos=DETAIL_EOS):
    return u8(properties + 3 * cstar + 9 * eos)


def g_gascal(properties, cstar, eos=DETAIL_EOS):
    return g_call(GASCAL, g_methods(properties, cstar, eos), u8(0), u8(1))


def g_gasstatecal(t_k, d_mol_dm3):
    return g_call(GASSTATECAL, u8(1), lin(t_k, 50.0, 600.0), u8(1), log(d_mol_dm3, 1.0e-6, 40.0))


def g_call(which, *extra):
    return u8(10) + u8(which) + b"".join(extra)


F_SOS, F_CRIT, F_RUN, F_ENTROPY, F_GASCAL = range(5)


def g_forced(which):
    return u8(11) + u8(which)


GAS_SEEDS = {
    "demo_sos_crit": g_call(SOS) + g_call(CRIT) + g_forced(F_SOS) + g_forced(F_CRIT),
    "gulf_coast": g_gas(1) + g_state(5.171e6, 291.48) + g_call(CRIT) + g_forced(F_RUN),
    "reference_21": g_gas(2) + g_state(5.0e7, 400.0) + g_call(SOS) + g_forced(F_SOS),
    "dense_cold": g_state(1.2e7, 265.0) + g_call(CRIT) + g_forced(F_CRIT),
    "negative_cv": g_state(3.16e7, 200.0) + g_call(SOS) + g_call(CRIT),
    "co2_rich_dense": g_gas(6) + g_state(1.176e7, 267.4) + g_call(CRIT) + g_forced(F_CRIT),
    # Equal molar mass, different gas: the ideal-gas entropy must follow the composition.
    "butanes_entropy": g_gas(5) + g_state(5.0e6, 300.0) + g_forced(F_ENTROPY) + g_gas(4) + g_forced(F_ENTROPY)
    + g_forced(F_CRIT),
    "base_300MPa": g_base_log(3.0e8, 293.15) + g_call(CRIT),
    "zeroed_record_flag_cleared": g_call(CRIT) + g_zero() + g_flag(0) + g_call(CRIT) + g_forced(F_CRIT),
    "two_records": g_call(SOS) + g_swap() + g_gas(7) + g_state(2.0e6, 320.0) + g_call(SOS) + g_swap()
    + g_flag(0) + g_call(CRIT) + g_forced(F_SOS),
    "object_functions": g_call(DETAIL) + g_call(THERM_RUN) + g_call(THERM_H) + g_call(THERM_S)
    + g_call(HS_MODE, lin(2.0e4, 0.0, 2.0e5), lin(0.0, -50.0, 50.0), u8(1)) + g_forced(F_ENTROPY),
    "nan_state": g_raw_state(float("nan"), 288.15) + g_call(CRIT) + g_raw_state(1.5e6, float("inf")) + g_call(SOS),
    "no_gas": g_gas(8) + g_call(CRIT) + g_forced(F_SOS),
    "plenum_velocity": g_call(CRIT_V, u8(1), lin(80.0, 0.0, 200.0)) + g_forced(F_CRIT),
    "methods": g_gascal(EXACT, NONE) + g_gascal(EXACT, CSTAR_EXACT) + g_gascal(QUADRATURE, SEARCH)
    + g_forced(F_GASCAL) + g_methods(EXACT, CSTAR_EXACT),
    "methods_dense": g_state(1.176e7, 267.4) + g_gas(6) + g_gascal(EXACT, CSTAR_EXACT)
    + g_gascal(QUADRATURE, CSTAR_EXACT) + g_forced(F_GASCAL) + g_methods(QUADRATURE, SEARCH),
    "methods_negative_cv": g_state(3.16e7, 200.0) + g_gascal(EXACT, CSTAR_EXACT) + g_gasstatecal(200.0, 15.0),
    "gas_state": g_gasstatecal(300.0, 2.0) + g_gasstatecal(120.0, 25.0) + g_gasstatecal(400.0, 1.0e-5),
    "unknown_method": g_call(GASCAL, u8(245), u8(0), u8(0)) + g_call(SOS),
    "gerg": g_gas(7) + g_gascal(EXACT, CSTAR_EXACT, GERG) + g_forced(F_GASCAL) + g_methods(EXACT, NONE, GERG),
    # Another calculation writes the record of the engine's last state (GERG-2008 on methane, the
    # target's own objects on a hydrogen gas); the gas goes back and Crit runs with the flag cleared.
    "flag_cleared_after_gerg": g_call(SOS) + g_gas(3) + g_forced(F_GASCAL) + g_methods(EXACT, NONE, GERG)
    + g_gas(0) + g_flag(0) + g_call(CRIT),
    "flag_cleared_after_objects": g_call(SOS) + g_gas(7) + g_forced(F_ENTROPY) + g_gas(0) + g_flag(0)
    + g_call(CRIT),
    # Crit with a plenum velocity at 416 K and 58 MPa: the search meets the sonic condition far
    # above the plenum pressure (a finding of the target, kept as it was found)
    "sonic_point_above_plenum": bytes.fromhex(
        "0266e74a945b590e40ffffc9a000de666b0b40524cf507a700222ea107070707047040"),
}


# --- flow target -----------------------------------------------------------------------
def f_gas(n):
    return u8(0) + u8(n)


def f_state(gauge, p_mpa, patm_mpa, t_c):
    return u8(2) + u8(0 if gauge else 1) + log(p_mpa, 1.0e-3, 40.0) + lin(patm_mpa, 0.0, 0.11) + lin(t_c, -130.0, 200.0)


def f_dp(kpa):
    return u8(4) + u8(1) + lin(kpa, 0.0, 500.0)


def f_dp_log(kpa):
    return u8(4) + u8(0) + log(kpa, 1.0e-4, 4.0e4)


def f_diameters(pipe_mm, bore_mm):
    return u8(5) + u8(1) + log(pipe_mm, 1.0, 2000.0) + log(bore_mm, 1.0e-3, 2000.0)


PTMODE, PIPETYPE, PIPEMAT, ORIFICEMAT, CBTJ, PFTYPE = range(6)


def f_code(which, v):
    return u8(6) + u8(which) + u8(1) + u8(v)


def f_base(p_pa, t_k):
    return u8(7) + u8(1) + log(p_pa, 1.0, 3.0e8) + lin(t_k, 100.0, 500.0)


def f_gas_flag(v):
    return u8(8) + u8(0) + u8(v)


def f_gas_zero(flag):
    return u8(8) + u8(2) + u8(flag)


OFLOWCAL = u8(0)


def f_orificecal(properties, cstar):
    return u8(1 + 4 * properties + 8 * cstar)


F_CALL, F_AGAIN, F_FORCED = u8(9) + OFLOWCAL, u8(10) + OFLOWCAL, u8(11) + OFLOWCAL

FLOW_SEEDS = {
    "demo": F_CALL + F_FORCED,
    "dense_12MPa": f_state(False, 12.0, 0.0981, -8.15) + F_CALL + F_FORCED,
    "gulf_coast": f_gas(1) + f_state(False, 5.0, 0.1, 10.0) + f_dp(50.0) + F_CALL + F_FORCED,
    "bore_rounded_to_zero": f_diameters(259.38, 0.004) + F_CALL,
    "bore_above_pipe": f_diameters(259.38, 300.0) + F_CALL,
    "dp_above_p": f_state(False, 0.2, 0.0981, 15.0) + f_dp(400.0) + F_CALL,
    "unknown_tapping": f_code(PTMODE, 7) + F_CALL,
    "unknown_pipe_type": f_code(PIPETYPE, 20) + F_CALL,
    "unknown_material": f_code(PIPEMAT, 99) + f_code(ORIFICEMAT, 15) + F_CALL,
    "code3_base": f_code(CBTJ, 3) + f_base(101560.0, 288.7055555) + F_CALL + F_FORCED,
    "base_300MPa": f_code(CBTJ, 3) + f_base(3.0e8, 293.15) + F_CALL,
    "reused_records": F_CALL + F_AGAIN + f_gas_flag(0) + F_CALL + f_gas_zero(0) + F_CALL + F_FORCED,
    "gauge_no_atmosphere": f_state(True, 1.5781, 0.0, 15.0) + F_CALL + f_code(PFTYPE, 5) + F_CALL,
    "small_dp": f_dp_log(0.001) + F_CALL,
    "orifice_cal": u8(9) + f_orificecal(EXACT, NONE) + u8(11) + f_orificecal(EXACT, CSTAR_EXACT)
    + u8(11) + f_orificecal(QUADRATURE, NONE),
    "orifice_cal_dense": f_state(False, 12.0, 0.0981, -8.15) + u8(9) + f_orificecal(EXACT, CSTAR_EXACT)
    + u8(11) + f_orificecal(QUADRATURE, SEARCH),
    "orifice_cal_unknown_codes": f_code(PTMODE, 9) + f_diameters(259.38, 0.004) + u8(9) + f_orificecal(EXACT, NONE),
    "orifice_cal_unknown_method": u8(9) + u8(250) + F_CALL,
    # a NaN water fraction (component 5, a raw double) through OFlowCal's isentropic search
    "nan_water_crit_search": f_gas(2) + u8(1) + u8(5) + u8(4) + bytes.fromhex("10050500 00ffffff") + F_AGAIN + F_FORCED,
}


# --- command-line targets ---------------------------------------------------------------
def json_seeds():
    demo_run = (TESTS_CLI / "demo_run.json").read_bytes()
    demo_units = (TESTS_CLI / "demo_run_units.json").read_bytes()
    demo_gas = (TESTS_CLI / "demo_gas.json").read_bytes()
    return {
        "orifice_json": u8(0) + demo_run,
        "orifice_units": u8(1) + demo_units,
        "gas_file": u8(2) + demo_gas,
        "number_overflow": u8(0) + demo_run.replace(b'"dDp": 12.5', b'"dDp": 1e400'),
        "gas_overflow": u8(2) + b'{"methane": 1e400}',
        "wrong_types": u8(0) + b'{"dPf": [1], "dTf": {"a": 1}, "methane": null, "dNG_Compents": 3}',
        "not_an_object": u8(1) + b"[1, 2, 3]",
        "truncated": u8(0) + demo_run[: len(demo_run) // 2],
        "reader_nested": u8(3) + b'{"a": [1, -2.5e-3, "x\\u00e9\\n", {"b": null}, true], "c": {}}',
        "reader_duplicate_key": u8(3) + b'{"dPf": 1,\n "dPf": 2}',
        "reader_bad_escape": u8(3) + b'{"a": "\\ud800"}',
    }


def csv_seeds():
    rows = (TESTS_CLI / "runs_bad_rows.csv").read_bytes()
    first_two = b"\n".join(rows.split(b"\n")[:2]) + b"\n"
    return {
        "reader_rows": u8(0) + rows,
        "reader_quotes": u8(0) + b'a,"b,c","d""e"\r\n"multi\nline",,\r\n"unterminated',
        "reader_bom": u8(0) + b"\xef\xbb\xbfdPf,dTf\n1.48,15\n",
        "reader_semicolon": u8(2) + b"dPf;dTf\r\n1,48;15\r\n",
        "reader_tab_detected": u8(6) + b"dPf\tdTf\n1.48\t15\n",
        "batch_rows": u8(1) + rows,
        "batch_demo": u8(1) + first_two,
        "batch_bad_header": u8(1) + b"dPf,dPf,unknown,C4H10\n1,2,3,4\n",
    }


def units_seeds():
    kinds = {"number": 0, "code": 1, "pa": 2, "mpa": 3, "static": 4, "dp": 5, "k": 6, "celsius": 7, "mm": 8,
             "percent": 9, "velocity": 10}
    comma = 11  # added to the kind: decimal comma
    texts = [
        ("pa", b"1.48MPa"), ("pa", b"14.8 bara"), ("static", b"214.7psig"), ("pa", b"1.5 kgf/cm2"),
        ("pa", b"1atm"), ("mpa", b"98.1kPa"), ("dp", b"125mbar"), ("dp", b"12.5inH2O"), ("pa", b"1e308bar"), ("k", b"1.7976931348623157e308R"),
        ("k", b"15C"), ("k", b"59F"), ("k", b"518.67R"), ("celsius", b"288.15K"), ("k", b"-273.16C"),
        ("celsius", b"15 \xc2\xb0C"), ("mm", b"10.21in"), ("mm", b"0.15025m"), ("percent", b"400ppm"),
        ("percent", b"88.36%"), ("code", b"2147483648"), ("code", b"-3"), ("number", b"1,5"),
        ("number", b"0x10"), ("number", b"nan"), ("number", b"+.5e-3"), ("velocity", b"30ft/s"),
    ]
    seeds = {}
    for n, (kind, text) in enumerate(texts):
        seeds[f"{n:02d}_{kind}"] = u8(kinds[kind]) + text
    seeds["decimal_comma"] = u8(kinds["static"] + comma) + b"1,48 MPa"
    seeds["round_trip"] = u8(0) + raw(0.1) + b"x"
    return seeds


# --- field_meter target (sonic nozzle, linear meter, ultrasonic check) -------------------
def m_field(v, lo, hi):
    return u8(2) + log(v, lo, hi)


M_ZERO = u8(1)


def m_gas(n):
    return u8(n) + u8(1)


def m_sonic(device, inlet, pipe_m, p2_pa):
    pipe = m_field(pipe_m, 1e-3, 2.0) if pipe_m else M_ZERO
    p2 = m_field(p2_pa, 1e2, 1e8) if p2_pa else M_ZERO
    return (u8(0) + u8(device) + u8(inlet) + m_field(0.01, 1e-4, 0.5) + pipe + M_ZERO + M_ZERO +
            m_field(5e5, 1e2, 1e8) + m_field(293.15, 150, 470) + p2 + M_ZERO + M_ZERO + m_gas(0) + u8(0) +
            M_ZERO + M_ZERO + u8(0))


def m_linear(pulses):
    volume = (M_ZERO + u8(1) + m_field(1e4, 1, 1e9) + m_field(0.01, 1e-6, 10)) if pulses else (
        m_field(100.0, 1e-3, 1e9) + u8(0))
    return (u8(1) + volume + m_field(1.5781e6, 1e2, 1e8) + m_field(288.15, 150, 470) + m_gas(1) + u8(1) +
            M_ZERO + M_ZERO + m_field(1e3, 1, 1e5) + m_field(0.1, 1e-3, 2) + u8(1) + m_field(0.1, 1e-3, 2) + u8(0) +
            M_ZERO + M_ZERO + u8(0))


def m_ultrasonic(paths):
    sos = b"".join(m_field(417.0 + 0.05 * k, 100, 2000) for k in range(8))
    return (u8(2) + u8(paths) + sos + m_field(4e6, 1e2, 1e8) + m_field(288.15, 150, 470) + m_gas(0) +
            m_field(4e3, 1, 1e5) + m_field(0.1, 1e-3, 2) + u8(0) + m_field(1e-4, 1e-6, 1e-2) * 21 + u8(0) +
            M_ZERO + M_ZERO + M_ZERO + u8(0))


FIELD_METER_SEEDS = {
    # GERG-2008 at reference code 3 with a base pressure of 1e-303 Pa: a base flow beyond the
    # largest double (a finding of the target, kept as it was found)
    "sonic_gerg_base_next_to_zero": bytes.fromhex(
        "0002d29d027096020102d29d02309602000200026a8affffffffffffffffffffffffffffffffffffffffffffffff"
        "ffffffffffffffffffffffffffffffffffff020d9b010102d29d0d730300d060000000010001ccccccccccccd4cc"
        "cccccccccccc223bcc0100"),
    "sonic_stagnation": m_sonic(2, 1, None, 3e5),
    "sonic_static_pipe": m_sonic(2, 0, 0.1, 2e5),
    "sonic_cylindrical": m_sonic(16, 0, None, None),
    "linear_volume": m_linear(False),
    "linear_pulses": m_linear(True),
    "ultrasonic_four_paths": m_ultrasonic(4),
    "all_three": m_sonic(2, 0, 0.1, 2e5) + m_linear(False) + m_ultrasonic(8),
}


def write(target, seeds):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.iterdir():
        old.unlink()
    for name, data in seeds.items():
        (folder / name).write_bytes(data)


if __name__ == "__main__":
    write("gas", GAS_SEEDS)
    write("flow", FLOW_SEEDS)
    write("field_meter", FIELD_METER_SEEDS)
    write("json", json_seeds())
    write("csv", csv_seeds())
    write("units", units_seeds())
