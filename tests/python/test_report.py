"""pelorix.report: the page of the command line's --report, from Python."""
import html.parser
import json
import os
import subprocess

import pytest

import pelorix
from conftest import DEMO_GAS, DEMO_RUN, SOURCE_DIR, tool


class Numbers(html.parser.HTMLParser):
    """(JSON pointer, text) of every number of a page, and the count of the budget's bars."""

    def __init__(self, page):
        super().__init__()
        self.cells, self.bars, self._open = [], 0, None
        with open(page, encoding="utf-8") as f:
            self.feed(f.read())

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "rect" and attrs.get("class") == "bar":
            self.bars += 1
        if "data-json" in attrs:
            self._open = [attrs["data-json"], ""]

    def handle_data(self, data):
        if self._open:
            self._open[1] += data

    def handle_endtag(self, tag):
        if tag == "td" and self._open:
            self.cells.append(tuple(self._open))
            self._open = None


def test_run_page_equals_the_command_lines(tmp_path):
    run_file = SOURCE_DIR / "tests" / "cli" / "demo_run_uncertainty.json"
    with open(run_file, encoding="utf-8") as f:
        run = json.load(f)
    page = tmp_path / "run.html"
    out = pelorix.report(page, run, units="us", unit=["base_flow=MSCF/d"])
    cli_page = tmp_path / "cli.html"
    cli = subprocess.run([tool("PELORIX_CLI"), "orifice", "-i", str(run_file), "--units", "us", "--unit",
                          "base_flow=MSCF/d", "--json", "--report", str(cli_page)], capture_output=True, check=True)
    assert out == json.loads(cli.stdout)
    mine, theirs = Numbers(page), Numbers(cli_page)
    assert mine.cells == theirs.cells and len(mine.cells) > 200
    assert mine.bars == theirs.bars == len(out["uncertainty"]["budget"])


def test_run_from_numbers_and_components():
    # Keyword values as the flow record takes them, the composition nested as in a run file.
    page = os.devnull
    out = pelorix.report(page, dict(DEMO_RUN, dNG_Compents=DEMO_GAS))
    flat = pelorix.report(page, dict(DEMO_RUN, **DEMO_GAS))
    assert out["flow"]["dVFlowb"] == flat["flow"]["dVFlowb"] > 0
    # The gas state's page computes what pelorix.gas does (pressure in Pa, temperature in K).
    gas = pelorix.report(page, {"dPf": "5MPa", "dTf": "15C", "methane": 100}, kind="gas")
    assert gas["gas"]["dZf"] == float(pelorix.gas({"methane": 100}, 5e6, 288.15)["dZf"])


def test_gerg_page_names_its_equation(tmp_path):
    page = tmp_path / "gerg.html"
    blend = {"dPf": "5MPa", "dTf": "15C", "methane": 80, "hydrogen": 20}
    out = pelorix.report(page, blend, kind="gas", eos="gerg2008")
    assert out["methods"]["eos"] == "gerg2008"
    assert out["gas"]["dZf"] == float(pelorix.gas({"methane": 80, "hydrogen": 20}, 5e6, 288.15, eos="gerg2008")["dZf"])
    text = page.read_text(encoding="utf-8")
    assert "equation of state: GERG-2008" in text and "DETAIL characterization" not in text
    with pytest.raises(ValueError, match="methods='exact'"):
        pelorix.report(os.devnull, blend, kind="gas", eos="gerg2008", methods="aga10")


@pytest.mark.parametrize("run, kind, message", [
    ({"dPf": "5MPa", "dTf": "15C"}, "gas", "no component column"),
    ({"dPf": "5 apples", "dTf": "15C", "methane": 100}, "gas", "dPf"),
    ({"dPf": float("nan"), "dTf": "15C", "methane": 100}, "gas", "not a finite number"),
    ({"nonsense": 1, "dTf": "15C", "methane": 100}, "gas", "nonsense"),
    (dict(DEMO_RUN, **DEMO_GAS), "meter", "kind"),
])
def test_bad_runs_are_refused(run, kind, message):
    with pytest.raises(ValueError, match=message):
        pelorix.report(os.devnull, run, kind=kind)


def test_batch_page_and_summary(tmp_path):
    page = tmp_path / "batch.html"
    csv = SOURCE_DIR / "tests" / "report" / "month_runs.csv"
    summary = pelorix.report(page, csv=csv)
    assert (summary["rows"], summary["ok"], summary["doubtful"], summary["errors"]) == (72, 70, 1, 1)
    assert summary["exit_code"] == 2 and "dDp" in summary["messages"][0]
    counts = dict(Numbers(page).cells)
    assert counts == {"/rows": "72", "/ok": "70", "/doubtful": "1", "/errors": "1"}
    with pytest.raises(ValueError, match="cannot open"):
        pelorix.report(page, csv=tmp_path / "missing.csv")
