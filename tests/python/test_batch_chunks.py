"""pelorix.batch in bounded chunks (a CSV file, an iterator of frames, a frame with chunksize)
and pelorix.dask.batch over many partitions: the same values as the whole frame at once, and a
peak memory that does not grow with the input."""
import io
import json
import os
import subprocess
import sys

import numpy as np
import pandas as pd
import pytest

import pelorix
from conftest import SOURCE_DIR, tool

BAD_ROWS = SOURCE_DIR / "tests/cli/runs_bad_rows.csv"


def generated_runs(tmp_path, rows, name="runs.csv"):
    path = tmp_path / name
    with open(path, "wb") as out:
        subprocess.run([tool("PELORIX_METER_RUNS"), str(rows)], stdout=out, check=True)
    return path


def whole(path, **keywords):
    return pelorix.batch(pd.read_csv(path, dtype=str, keep_default_na=False), **keywords)


def assert_identical(result, expected):
    """Bit for bit: the same columns, types, index and values (NaN where NaN)."""
    pd.testing.assert_frame_equal(result, expected, check_exact=True)
    for name in expected.columns:
        if expected[name].dtype == np.float64:
            assert result[name].to_numpy().tobytes() == expected[name].to_numpy().tobytes(), name


@pytest.mark.parametrize("chunksize,threads", [(1, 1), (7, 3), (64, 1), (299, 2), (300, 4), (5000, 0), (None, 2)])
def test_chunks_of_a_csv_file_equal_the_whole_frame(tmp_path, chunksize, threads):
    path = generated_runs(tmp_path, 300)
    expected = whole(path, threads=1)
    chunks = list(pelorix.batch(path, chunksize=chunksize, threads=threads))
    sizes = [len(c) for c in chunks]
    assert sum(sizes) == 300 and max(sizes) <= (chunksize or pelorix._chunks.DEFAULT_CHUNK_ROWS)
    assert_identical(pd.concat(chunks), expected)


@pytest.mark.parametrize("source", ["path", "str", "binary file", "text file", "frames", "frame", "BOM and CR LF"])
def test_every_kind_of_source_gives_the_same_rows(tmp_path, source):
    path = generated_runs(tmp_path, 120)
    expected = whole(path)
    if source == "path":
        given = path
    elif source == "str":
        given = str(path)
    elif source == "binary file":
        given = io.BytesIO(path.read_bytes())
    elif source == "text file":
        given = io.StringIO(path.read_text())
    elif source == "BOM and CR LF":
        given = tmp_path / "bom.csv"
        given.write_bytes(b"\xef\xbb\xbf" + path.read_bytes().replace(b"\n", b"\r\n"))
    elif source == "frames":
        given = iter(pd.read_csv(path, dtype=str, keep_default_na=False, chunksize=50))
    else:
        given = pd.read_csv(path, dtype=str, keep_default_na=False)
    chunks = list(pelorix.batch(given, chunksize=32))
    assert [len(c) for c in chunks] == ([32, 18, 32, 18, 20] if source == "frames" else [32, 32, 32, 24])
    assert_identical(pd.concat(chunks), expected)


def test_output_file_holds_the_rows_of_the_whole_frame(tmp_path):
    path = generated_runs(tmp_path, 250)
    out = tmp_path / "out.csv"
    assert pelorix.batch(path, chunksize=60, output=out, threads=2) == 250
    expected = whole(path)
    written = pd.read_csv(out, dtype=str, keep_default_na=False)
    assert list(written.columns) == list(expected.columns) and len(written) == 250
    # Each number is written as the shortest text that reads back as its double.
    for name in expected.columns:
        column = expected[name]
        if column.dtype == np.float64:
            back = np.array([float(c) if c != "" else np.nan for c in written[name]])
            assert back.tobytes() == column.to_numpy().tobytes(), name
        else:
            assert list(written[name]) == ["" if pd.isna(v) else str(v) for v in column], name
    # A text file object receives the same text.
    text = io.StringIO()
    assert pelorix.batch(str(path), chunksize=250, output=text) == 250
    assert text.getvalue() == out.read_text()


def test_bad_rows_of_later_chunks_are_kept_or_raise_with_their_row_number():
    frame = pd.read_csv(BAD_ROWS, dtype=str, keep_default_na=False)
    kept = whole(BAD_ROWS, errors="keep")
    assert_identical(pd.concat(pelorix.batch(BAD_ROWS, chunksize=1, errors="keep")), kept)
    first_bad = int(np.flatnonzero(kept["outcome"].to_numpy() == "error")[0])
    with pytest.raises(ValueError) as whole_error:
        pelorix.batch(frame)
    assert first_bad > 0
    chunks = pelorix.batch(BAD_ROWS, chunksize=1)  # the first row is good: no error yet
    with pytest.raises(ValueError) as chunk_error:
        list(chunks)
    assert f"(row {first_bad})" in str(chunk_error.value)
    assert str(chunk_error.value) in str(whole_error.value)


def test_a_bad_header_or_option_raises_before_the_first_step(tmp_path):
    path = generated_runs(tmp_path, 10)
    bad = tmp_path / "bad.csv"
    bad.write_text(path.read_text().replace("dDp", "dDelta", 1))
    with pytest.raises(ValueError, match="dDelta"):
        pelorix.batch(bad, chunksize=3)
    for chunksize in (0, -5, 2.5, True, "10"):
        with pytest.raises(ValueError, match="chunksize"):
            pelorix.batch(path, chunksize=chunksize)
    with pytest.raises(ValueError, match="units"):
        pelorix.batch(path, units="imperial")
    with pytest.raises(TypeError, match="chunk 1"):
        list(pelorix.batch(iter([pd.read_csv(path, dtype=str, keep_default_na=False), [1, 2]])))
    with pytest.raises(TypeError):
        pelorix.batch(42, chunksize=3)
    with pytest.raises(TypeError):
        pelorix.batch([1, 2, 3])  # no frame, no source: refused as before


def test_a_header_only_file_gives_one_empty_chunk_with_the_result_columns(tmp_path):
    path = tmp_path / "empty.csv"
    path.write_text(BAD_ROWS.read_text().splitlines()[0] + "\n")
    chunks = list(pelorix.batch(path))
    assert len(chunks) == 1 and len(chunks[0]) == 0
    assert list(chunks[0].columns) == list(whole(BAD_ROWS, errors="keep").columns)


# Peak resident memory of a child interpreter that calculates `rows` generated meter runs in
# chunks, from a file or through a pipe, and writes them to /dev/null.
MEMORY_CHILD = r"""
import json, resource, subprocess, sys
import pelorix, pelorix.dask
rows, how = int(sys.argv[1]), sys.argv[2]
runs = sys.argv[3]
if how == "pipe":
    generator = subprocess.Popen([runs, str(rows)], stdout=subprocess.PIPE)
    written = pelorix.batch(generator.stdout, chunksize=2000, threads=4, output="/dev/null")
    generator.wait()
elif how == "file":
    written = pelorix.batch(runs, chunksize=2000, threads=4, output="/dev/null")
else:
    import dask, dask.dataframe as dd
    ddf = dd.read_csv(runs, dtype=str, keep_default_na=False, blocksize=1 << 20)
    with dask.config.set(scheduler="synchronous"):
        written = len(pelorix.dask.batch(ddf, threads=2))
print(json.dumps([written, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss]))
"""


def peak_kb(rows, how, runs):
    environment = dict(os.environ)
    done = subprocess.run([sys.executable, "-c", MEMORY_CHILD, str(rows), how, str(runs)], capture_output=True,
                          text=True, env=environment)
    assert done.returncode == 0, done.stderr
    written, peak = json.loads(done.stdout.strip().splitlines()[-1])
    assert written == rows
    return peak


@pytest.mark.parametrize("how", ["pipe", "file", "dask"])
def test_peak_memory_does_not_grow_with_the_input(tmp_path, how):
    generator = tool("PELORIX_METER_RUNS")
    small, large = 4000, 120000
    if how == "pipe":
        sources = generator, generator
    else:
        sources = generated_runs(tmp_path, small, "small.csv"), generated_runs(tmp_path, large, "large.csv")
    a, b = peak_kb(small, how, sources[0]), peak_kb(large, how, sources[1])
    # The whole frame of 120,000 runs holds some 300 MB of texts and results; in chunks the
    # peak stays within 25 MB of that of 4,000 runs.
    assert b <= a + 25 * 1024, (a, b)


@pytest.mark.parametrize("chunksize", [None, 1, 9, 10_000])
def test_dask_partitions_in_chunks_equal_the_whole_frame(tmp_path, chunksize):
    import dask
    import dask.dataframe as dd

    import pelorix.dask

    path = generated_runs(tmp_path, 200)
    expected = whole(path)
    with dask.config.set(scheduler="synchronous"):
        ddf = dd.read_csv(path, dtype=str, keep_default_na=False, blocksize=8000)
        assert ddf.npartitions >= 3
        result = pelorix.dask.batch(ddf, chunksize=chunksize).compute()
    # Each partition has its own index from 0; the values are those of the whole frame.
    assert_identical(result.reset_index(drop=True), expected)
    with pytest.raises(ValueError, match="chunksize"):
        pelorix.dask.batch(ddf, chunksize=0)


GAS_ROWS = """dPf,dTf,dCbtj,dPb,dTb,methane,ethane,nitrogen,CO2
750psia,65F,60F-14.73psia,,,96.5,1.8,1.2,0.5
5MPa,290K,0,,,90,6,3,1
1200psig,10C,1,,,94,3,2,1
8MPa,300K,3,101.325kPa,15C,88,8,3,0.9
"""


@pytest.mark.parametrize("keywords", [
    dict(units="us", unit=["density=kg/m3"]),
    dict(iso6976=True, combustion="15C", kind="gas"),
    dict(metering="60F", normalize=True),
    dict(methods="aga10", cstar=True),
])
def test_gas_rows_with_options_in_chunks_equal_the_whole_frame(keywords):
    options = dict(atmospheric_pressure="14.696psia", errors="keep", **keywords)
    expected = pelorix.batch(pd.read_csv(io.StringIO(GAS_ROWS), dtype=str, keep_default_na=False), **options)
    for chunksize in (1, 3):
        assert_identical(pd.concat(pelorix.batch(io.StringIO(GAS_ROWS), chunksize=chunksize, **options)), expected)


def test_written_text_does_not_depend_on_the_chunk_size(tmp_path):
    # Bad rows (empty codes, error texts) in some chunks and not in others.
    texts = set()
    for chunksize in (1, 2, 5, 1000):
        out = io.StringIO()
        rows = pelorix.batch(BAD_ROWS, chunksize=chunksize, errors="keep", output=out)
        texts.add(out.getvalue())
    assert len(texts) == 1
    text = texts.pop()
    assert text.count("\n") == rows + 1 and text.splitlines()[0].startswith("dCbtj,")
