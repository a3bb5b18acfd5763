"""pelorix.dask.batch on a LocalCluster with two worker processes."""
import os

import dask.dataframe as dd
import pandas as pd
import pytest
from distributed import Client, LocalCluster

import pelorix
import pelorix.dask
from conftest import DEMO_GAS, DEMO_RUN


def meter_history(rows):
    """Readings of one meter over time: the demonstration run with a varying differential
    pressure and temperature, a few rows of them given with units as text."""
    frame = pd.DataFrame({**{k: [v] * rows for k, v in DEMO_RUN.items()}, **{k: [v] * rows for k, v in DEMO_GAS.items()}})
    frame["dDp"] = [2.0 + (i * 7919 % 5800) / 100 for i in range(rows)]
    frame["dTf"] = [-5.0 + (i * 104729 % 4000) / 100 for i in range(rows)]
    frame = frame.astype({"dDp": object})
    frame.loc[frame.index % 17 == 3, "dDp"] = "25kPa"
    return frame


def test_batch_on_two_worker_processes_equals_the_local_batch():
    frame = meter_history(64)
    expected = pelorix.batch(frame)
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
            Client(cluster) as client:
        pids = set(client.run(os.getpid).values())
        assert len(pids) == 2 and os.getpid() not in pids
        runs = dd.from_pandas(frame, npartitions=8)
        lazy = pelorix.dask.batch(runs)
        assert list(lazy.columns) == list(expected.columns)
        # Which processes calculated: each partition reports the process it ran in.
        ran_in = runs.map_partitions(lambda p: pd.Series([os.getpid()] * len(p), index=p.index), meta=(None, "int64"))
        result, where = client.compute([lazy, ran_in], sync=True)
    pd.testing.assert_frame_equal(result, expected, check_exact=True)
    assert set(where) <= pids


def test_bad_header_is_refused_before_any_task_runs():
    frame = meter_history(4).rename(columns={"dDp": "dDelta"})
    with pytest.raises(ValueError, match="dDelta"):
        pelorix.dask.batch(dd.from_pandas(frame, npartitions=2))
