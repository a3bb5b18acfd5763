"""Rows per second of pelorix.dask.batch on a LocalCluster with one and with two worker
processes (one thread each), on new meter runs every row: the generated runs of
pelorix-meter-runs. Prints the median of the repetitions and the speed-up of two workers.

    PYTHONPATH=build/<preset>/python /usr/bin/python3 bench/python/dask_bench.py \
        build/<preset>/bench/pelorix-meter-runs [rows] [repetitions]
"""
import io
import statistics
import subprocess
import sys
import time

import dask.dataframe as dd
import pandas as pd
from distributed import Client, LocalCluster

import pelorix.dask


def main():
    generator = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 400000
    repetitions = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    text = subprocess.run([generator, str(rows)], capture_output=True, check=True).stdout.decode()
    frame = pd.read_csv(io.StringIO(text), dtype=str, keep_default_na=False)
    rates = {}
    for workers in (1, 2):
        with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
                Client(cluster) as client:
            runs = dd.from_pandas(frame, npartitions=16).persist()
            pelorix.dask.batch(runs.partitions[:workers]).compute()  # the workers import the package
            seconds = []
            for _ in range(repetitions):
                start = time.perf_counter()
                result = pelorix.dask.batch(runs, errors="keep").compute()
                seconds.append(time.perf_counter() - start)
                assert len(result) == rows
            rates[workers] = rows / statistics.median(seconds)
            print(f"workers {workers}: {rates[workers]:.0f} rows/s, {rates[workers] / workers:.0f} rows/s per worker "
                  f"(median of {repetitions}, {rows} rows)")
    print(f"two workers / one worker: {rates[2] / rates[1]:.2f}")


if __name__ == "__main__":
    main()
