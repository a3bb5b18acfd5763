"""Meter histories on a Dask cluster: :func:`batch` maps :func:`pelorix.batch` over the
partitions of a Dask DataFrame, so that each worker calculates its partitions.

Example, on a running cluster::

    from distributed import Client
    import dask.dataframe as dd
    import pelorix.dask

    client = Client("tcp://scheduler:8786")
    runs = dd.read_csv("runs-*.csv", dtype=str, keep_default_na=False)
    pelorix.dask.batch(runs).to_parquet("results/")

Every worker needs the package installed (the same version as the client).
"""
from __future__ import annotations

from typing import Literal, Optional, Sequence, Union

import pelorix

__all__ = ["batch", "qtr"]


def batch(
    ddf: "dask.dataframe.DataFrame",  # noqa: F821
    *,
    kind: Literal["auto", "orifice", "gas"] = "auto",
    units: str = "record",
    unit: Sequence[str] = (),
    normalize: bool = False,
    methods: Literal["exact", "aga10"] = "exact",
    cstar: bool = False,
    atmospheric_pressure: Optional[Union[float, str]] = None,
    iso6976: bool = False,
    combustion: Optional[str] = None,
    metering: Optional[str] = None,
    metering_pressure: Optional[str] = None,
    threads: int = 1,
    errors: Literal["raise", "keep"] = "raise",
    other_columns: Literal["pass", "refuse"] = "pass",
    c6plus_split: Optional[str] = None,
    chunksize: Optional[int] = None,
) -> "dask.dataframe.DataFrame":  # noqa: F821
    """:func:`pelorix.batch` on every partition of a Dask DataFrame (lazy: call ``.compute()``
    or write the result), with the same keywords. Rows keep their partition and index; the
    values are those of :func:`pelorix.batch` on the same rows. ``threads`` are the threads of
    each task (leave it at 1 and give the workers threads or processes). With
    ``errors="raise"`` a bad row fails the computation with ``ValueError``. The header, the
    kind and the units are checked before any task runs. Each partition is read by its task
    and handed on as its result, none is gathered on the client: writing the result
    (``to_csv``, ``to_parquet``) holds a few partitions at a time. ``chunksize`` calculates a
    partition that many rows at a time (the same values), for partitions too large to hold
    their results beside them twice."""
    options = dict(kind=kind, units=units, unit=tuple(unit), normalize=normalize, methods=methods, cstar=cstar,
                   atmospheric_pressure=atmospheric_pressure, iso6976=iso6976, combustion=combustion,
                   metering=metering, metering_pressure=metering_pressure, threads=threads,
                   other_columns=other_columns, c6plus_split=c6plus_split)
    if errors not in ("raise", "keep"):
        raise ValueError(f"errors: expected 'raise' or 'keep', got {errors!r}")
    # The empty frame gives the columns and types of the result.
    meta = pelorix.batch(ddf._meta, errors="keep", **options)
    if chunksize is not None:
        pelorix._chunks.chunk_size(chunksize)  # a bad chunk size raises before any task runs
    return ddf.map_partitions(_partition, chunksize, errors=errors, meta=meta, **options)


def _partition(frame, chunksize, **options):
    """:func:`pelorix.batch` of one partition, ``chunksize`` rows at a time when given."""
    if chunksize is None:
        return pelorix.batch(frame, **options)
    import pandas as pd

    return pd.concat(list(pelorix.batch(frame, chunksize=chunksize, **options)))


def qtr(meters, *, scheduler: Optional[str] = None):
    """Quantity transaction records of many meters at once: ``meters`` maps a name to
    ``(frame, config, events)`` as :func:`pelorix.qtr` takes them; each meter is one task. Returns
    a dict of name -> :class:`pelorix.qtr.QtrResult`."""
    import dask

    from .qtr import qtr as one

    names = list(meters)
    tasks = [dask.delayed(one)(*meters[name]) for name in names]
    results = dask.compute(*tasks, scheduler=scheduler)
    return dict(zip(names, results))
