#!/usr/bin/python3
"""The calculation reports in a real browser: headless Chromium renders each page, prints it to
PDF and takes a screenshot; the page must load without a console message or a refused load,
every number on it must be the JSON output's, the budget chart must have one bar per budget
line, and a hostile input must not put an element or an attribute into the page.

  browser_check.py PELORIX_BINARY SAMPLES_DIR OUT_DIR [--require-browser]

Exit 0 when every check holds, 1 when one fails, 77 when no browser is installed (and it is
not required).
"""
import csv
import hashlib
import html.parser
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

BROWSERS = ("chromium", "chromium-browser")
FAILURES = []


def fail(message):
    FAILURES.append(message)
    print("FAIL: " + message)


class Page(html.parser.HTMLParser):
    """Elements of a rendered page: the numbers with a data-json pointer, the bars, the tags."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.numbers = []  # (pointer, text)
        self.bars = 0
        self.tags = []  # (tag, attrs)
        self.text = []
        self._open = []  # [pointer, text] being read

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        self.tags.append((tag, attrs))
        if tag == "rect" and "bar" in attrs.get("class", "").split():
            self.bars += 1
        if "data-json" in attrs:
            self._open.append([attrs["data-json"], ""])

    def handle_endtag(self, tag):
        if tag == "td" and self._open:
            self.numbers.append(tuple(self._open.pop()))

    def handle_data(self, data):
        self.text.append(data)
        for item in self._open:
            item[1] += data


def pointer_value(doc, pointer):
    value = doc
    for part in pointer.split("/")[1:]:
        part = part.replace("~1", "/").replace("~0", "~")
        value = value[int(part)] if isinstance(value, list) else value[part]
    return value


def same_number(text, value):
    """The page's text shows `value`: the same code, or the double to the digits shown."""
    text = text.strip()
    if value is None:
        return text == "\u2013"
    if isinstance(value, bool):
        return text == ("yes" if value else "no")
    if isinstance(value, int):
        return text == str(value)
    shown = float(text)
    mantissa = re.sub(r"[eE].*$", "", text).lstrip("-").replace(".", "").lstrip("0")
    digits = max(len(mantissa), 1)
    return abs(shown - value) <= 0.5 * 10 ** (1 - digits) * abs(value) * (1 + 1e-12) + 1e-300


def render(browser, page, out_dir, name):
    """Screenshot, PDF and the DOM after loading; the log lines that tell of a fault."""
    url = "file://" + os.path.abspath(page)
    profile = tempfile.mkdtemp(prefix="pelorix_browser_")
    base = [browser, "--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", "--no-first-run",
            "--user-data-dir=" + profile,
            "--enable-logging=stderr", "--v=0"]
    try:
        png = os.path.join(out_dir, name + ".png")
        pdf = os.path.join(out_dir, name + ".pdf")
        subprocess.run(base + ["--window-size=900,1400", "--screenshot=" + png, url], check=True,
                       capture_output=True, timeout=180)
        subprocess.run(base + ["--no-pdf-header-footer", "--print-to-pdf=" + pdf, url], check=True,
                       capture_output=True, timeout=180)
        dom = subprocess.run(base + ["--dump-dom", url], check=True, capture_output=True, timeout=180)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    with open(png, "rb") as f:
        if f.read(8) != b"\x89PNG\r\n\x1a\n":
            fail(name + ": the screenshot is no PNG")
    with open(pdf, "rb") as f:
        data = f.read()
        if not data.startswith(b"%PDF") or b"/Type /Page" not in data and b"/Type/Page" not in data:
            fail(name + ": the print is no PDF with a page")
    log = dom.stderr.decode("utf-8", "replace")
    faults = [line for line in log.splitlines()
              if "CONSOLE" in line or "Refused" in line or "Uncaught" in line or "net::ERR" in line]
    for line in faults:
        fail(name + ": the browser reports: " + line.strip())
    parsed = Page()
    parsed.feed(dom.stdout.decode("utf-8"))
    if not any(tag == "h1" for tag, _ in parsed.tags):
        fail(name + ": the rendered page has no heading")
    # Self-contained: nothing on the page refers to another file or address.
    for tag, attrs in parsed.tags:
        for key in ("src", "href", "srcset", "action", "data", "xlink:href"):
            if key in attrs:
                fail(f"{name}: <{tag} {key}=...> refers outside the page")
        if tag in ("link", "script", "iframe", "object", "embed", "img", "base"):
            fail(f"{name}: <{tag}> on the page")
    return parsed


def check_numbers(name, parsed, doc):
    if not parsed.numbers:
        fail(name + ": no number carries its JSON pointer")
    equal = 0
    for pointer, text in parsed.numbers:
        try:
            value = pointer_value(doc, pointer)
        except (KeyError, IndexError, ValueError):
            fail(f"{name}: {pointer} is not in the JSON output")
            continue
        if not same_number(text, value):
            fail(f"{name}: {pointer} shows {text!r}, the JSON output {value!r}")
        else:
            equal += 1
    print(f"{name}: {equal} of {len(parsed.numbers)} numbers equal the JSON output's")


def check_complete(name, parsed, doc):
    """Every result of the JSON output is on the page (the status code is told in words)."""
    shown = {pointer for pointer, _ in parsed.numbers}
    wanted = [f"/{record}/{key}" for record in ("flow", "gas") for key, value in doc.get(record, {}).items()
              if not isinstance(value, (dict, list)) and key != "lStatus"]
    if "iso6976" in doc:
        wanted += [f"/iso6976/{part}/{key}" for part in ("value", "u") for key in doc["iso6976"][part]]
    if "uncertainty" in doc:
        wanted += [f"/uncertainty/flows/{flow}/U95_pct" for flow in doc["uncertainty"]["flows"]]
        wanted += [f"/uncertainty/budget/{i}/{key}" for i in range(len(doc["uncertainty"]["budget"]))
                   for key in ("value", "u", "u_rel_pct")]
    missing = [p for p in wanted if p not in shown]  # no key holds "~" or "/"
    if missing:
        fail(f"{name}: not on the page: {', '.join(missing[:10])}")
    else:
        print(f"{name}: all {len(wanted)} results of the JSON output are on the page")


def check_meter_page(name, parsed, doc, run_file):
    """Every number of a meter run's JSON output is on its page, with the device, the flags'
    codes and the input's SHA-256; a doubtful run says so."""
    shown = {pointer for pointer, _ in parsed.numbers}
    wanted = [f"/{key}" for key, value in doc.items()
              if isinstance(value, (int, float)) and not isinstance(value, bool) and key != "status"
              or value is None]
    missing = [p for p in wanted if p not in shown]
    if missing:
        fail(f"{name}: not on the page: {', '.join(missing)}")
    else:
        print(f"{name}: all {len(wanted)} results of the JSON output are on the page")
    text = "".join(parsed.text)
    with open(run_file, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    needed = [doc["device"], digest] + doc["flags"] + (["Doubtful result"] if doc["doubtful"] else [])
    for item in needed:
        if item not in text:
            fail(f"{name}: {item!r} is not on the page")


def no_markup_from(name, parsed, hostile):
    allowed = {"html", "head", "meta", "title", "style", "body", "h1", "h2", "h3", "div", "strong", "table", "tr",
               "tbody", "th", "td", "p", "section", "figure", "svg", "text", "rect", "line", "path", "circle", "footer", "span"}
    for tag, attrs in parsed.tags:
        if tag not in allowed:
            fail(f"{name}: element <{tag}> on the page")
        for key in attrs:
            if key.startswith("on"):
                fail(f"{name}: attribute {key} on <{tag}>")
    text = "".join(parsed.text)
    for h in hostile:
        if h not in text:
            fail(f"{name}: the input's text {h!r} is not shown as text")


def pelorix(binary, *args, ok=(0, 1, 2)):
    r = subprocess.run([binary, *args], capture_output=True, timeout=300)
    if r.returncode not in ok:
        fail(f"pelorix {' '.join(args)}: exit {r.returncode}: {r.stderr.decode()}")
    return r


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    require = "--require-browser" in sys.argv
    binary, samples, out_dir = args
    os.makedirs(out_dir, exist_ok=True)
    browser = next((shutil.which(b) for b in BROWSERS if shutil.which(b)), None)
    if not browser:
        print("no headless browser (Debian package chromium) installed: the browser checks are skipped")
        return 1 if require else 77

    # A meter run with its uncertainty budget, in US units.
    run = os.path.join(samples, "cli", "demo_run_uncertainty.json")
    page = os.path.join(out_dir, "orifice.html")
    doc = json.loads(pelorix(binary, "orifice", "-i", run, "--units", "us", "--iso6976", "--json", "--report",
                             page).stdout)
    parsed = render(browser, page, out_dir, "orifice")
    check_numbers("orifice", parsed, doc)
    check_complete("orifice", parsed, doc)
    lines = len(doc["uncertainty"]["budget"])
    if parsed.bars != lines:
        fail(f"orifice: {parsed.bars} bars for {lines} budget lines")
    else:
        print(f"orifice: one bar per budget line ({lines})")
    with open(run, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    if digest not in "".join(parsed.text):
        fail("orifice: the page does not show the input's SHA-256 " + digest)

    # A gas state from a gas file, with the ISO 6976 values.
    gas_page = os.path.join(out_dir, "gas.html")
    gas_file = os.path.join(samples, "cli", "demo_gas.json")
    doc = json.loads(pelorix(binary, "gas", "--gas-file", gas_file, "-p", "1.5781MPa", "-t", "15C", "--iso6976",
                             "--json", "--report", gas_page).stdout)
    check_numbers("gas", render(browser, gas_page, out_dir, "gas"), doc)

    # A batch over three days with a time column, a doubtful row and a bad one.
    month = os.path.join(samples, "report", "month_runs.csv")
    out_csv = os.path.join(out_dir, "month_out.csv")
    batch_page = os.path.join(out_dir, "batch.html")
    summary = json.loads(pelorix(binary, "batch", "-i", month, "-o", out_csv, "--json", "--report",
                                 batch_page).stdout)
    parsed = render(browser, batch_page, out_dir, "batch")
    check_numbers("batch", parsed, summary)
    text = "".join(parsed.text)
    with open(month, "rb") as f:
        if hashlib.sha256(f.read()).hexdigest() not in text:
            fail("batch: the page does not show the input's SHA-256")
    check_totals(out_csv, text)

    # Differential-pressure meter runs by the unrounded road: a Venturi tube with flags, and
    # the orifice command's standard road of the demonstration run in US units.
    meter_runs = [("meter", ["meter", "-i", os.path.join(samples, "report", "venturi_run.json")]),
                  ("standard", ["orifice", "-i", os.path.join(samples, "cli", "demo_run.json"), "--road",
                                "standard", "--units", "us"])]
    for name, command in meter_runs:
        meter_page = os.path.join(out_dir, name + ".html")
        doc = json.loads(pelorix(binary, *command, "--json", "--report", meter_page).stdout)
        parsed = render(browser, meter_page, out_dir, name)
        check_numbers(name, parsed, doc)
        check_meter_page(name, parsed, doc, command[2])

    # Hostile texts: in the file name, in the time cells and in a cell that fails.
    hostile_dir = tempfile.mkdtemp(prefix="pelorix_hostile_")
    name = os.path.join(hostile_dir, "<img src=x onerror=alert(1)>.csv")
    with open(month, encoding="utf-8") as f:
        rows = f.read().splitlines()
    script = "<script>alert('time')</script>"
    rows[1] = script + rows[1][rows[1].index(","):]
    cells = rows[2].split(",")
    cells[5] = "\"<b onmouseover=alert(2)>x\""
    rows[2] = ",".join(cells)
    with open(name, "w", encoding="utf-8") as f:
        f.write("\n".join(rows) + "\n")
    hostile_page = os.path.join(out_dir, "hostile.html")
    pelorix(binary, "batch", "-i", name, "-o", os.path.join(hostile_dir, "out.csv"), "--report", hostile_page)
    no_markup_from("hostile", render(browser, hostile_page, out_dir, "hostile"),
                   ["<img src=x onerror=alert(1)>.csv", script, "<b onmouseover=alert(2)>x"])
    shutil.rmtree(hostile_dir, ignore_errors=True)

    print("browser checks: " + ("all hold" if not FAILURES else f"{len(FAILURES)} failed"))
    return 1 if FAILURES else 0


def check_totals(out_csv, text):
    """Totals on the page against the trapezoidal rule over the output CSV, computed here."""
    import datetime
    with open(out_csv, newline="", encoding="utf-8") as f:
        rows = list(csv.DictReader(f))
    key = next(k for k in rows[0] if k.startswith("flow.dVFlowb"))
    t = [datetime.datetime.fromisoformat(r["time"].replace("Z", "+00:00")).timestamp() for r in rows]
    volume = 0.0
    for a, b, ta, tb in zip(rows, rows[1:], t, t[1:]):
        if a["outcome"] != "error" and b["outcome"] != "error":
            volume += 0.5 * (float(a[key]) + float(b[key])) * (tb - ta)
    match = re.search(r"Base volume\s*([0-9.eE+-]+)", text)
    if not match:
        fail("batch: no base volume total on the page")
    elif not math.isclose(float(match.group(1)), volume, rel_tol=1e-7):
        fail(f"batch: base volume total {match.group(1)} on the page, {volume:.10g} from the output file")
    else:
        print(f"batch: base volume total {match.group(1)} m3 agrees with the output file's rows")


if __name__ == "__main__":
    sys.exit(main())
