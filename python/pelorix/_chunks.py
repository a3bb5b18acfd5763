"""The batch in bounded chunks: a CSV file or a sequence of frames is read, calculated and
handed on (or written) a chunk at a time, so that memory does not grow with the input."""
from __future__ import annotations

import collections.abc
import os

# Rows of a CSV source a chunk, when no chunk size is given: some 10 MB of results.
DEFAULT_CHUNK_ROWS = 5000


def is_source(obj) -> bool:
    """True for what the batch reads in chunks: a path, a file object, an iterator of frames."""
    return isinstance(obj, (str, os.PathLike)) or hasattr(obj, "read") or isinstance(obj, collections.abc.Iterator)


def chunk_size(chunksize) -> int:
    if isinstance(chunksize, bool) or not isinstance(chunksize, int) or chunksize < 1:
        raise ValueError(f"chunksize: expected a whole number of rows of at least 1, got {chunksize!r}")
    return chunksize


def frames(source, chunksize):
    """The input frames of ``source`` a chunk at a time (a frame of a DataFrame source that is
    larger than ``chunksize`` rows is cut into slices of ``chunksize`` rows; a CSV source is read
    as texts, every cell as the file has it, in chunks of ``chunksize`` rows)."""
    import pandas as pd

    if isinstance(source, pd.DataFrame):
        size = chunk_size(chunksize) if chunksize is not None else max(len(source), 1)
        if len(source) == 0:
            yield source
        for start in range(0, len(source), size):
            yield source.iloc[start:start + size]
        return
    # pandas' chunked CSV reader has a read() too, but it is an iterator of frames.
    from pandas.io.parsers import TextFileReader

    if isinstance(source, (str, os.PathLike)) or (hasattr(source, "read") and not isinstance(source, TextFileReader)):
        size = chunk_size(chunksize if chunksize is not None else DEFAULT_CHUNK_ROWS)
        # A byte order mark before the header is no part of the first column's name.
        with pd.read_csv(source, dtype=str, keep_default_na=False, chunksize=size, encoding="utf-8-sig") as reader:
            yield from reader
        return
    if not isinstance(source, collections.abc.Iterable):
        raise TypeError("df: expected a pandas DataFrame, a CSV file or an iterator of DataFrames, "
                        f"got {type(source).__name__}")
    size = chunk_size(chunksize) if chunksize is not None else None
    for k, frame in enumerate(source):
        if not isinstance(frame, pd.DataFrame):
            raise TypeError(f"chunk {k}: expected a pandas DataFrame, got {type(frame).__name__}")
        yield from frames(frame, size)


def results(source, chunksize, calculate):
    """The result frame of each chunk of ``source``, by ``calculate`` (one frame in, one out).

    The first chunk is read and calculated at once, so that a bad header, a bad option or an
    unreadable file raises here and not at the first step of the iteration."""
    chunks = frames(source, chunksize)
    first = next(chunks, None)
    if first is None:
        raise ValueError("the input holds no frame")
    head = calculate(first)

    def rest():
        yield head
        for frame in chunks:
            yield calculate(frame)

    return rest()


def write(chunks, output) -> int:
    """Writes result chunks as one CSV file (the header once, no index) to a path or a text file
    object, each chunk when it is calculated; returns the number of rows written."""
    rows = 0
    own = isinstance(output, (str, os.PathLike))
    stream = open(output, "w", newline="", encoding="utf-8") if own else output
    try:
        for k, frame in enumerate(chunks):
            # A chunk's text is made whole before it is written: an interruption between chunks
            # (KeyboardInterrupt, a bad row of the next chunk) leaves whole rows only.
            stream.write(frame.to_csv(header=(k == 0), index=False, lineterminator="\n"))
            rows += len(frame)
    finally:
        if own:
            stream.close()
    return rows


__all__ = ["DEFAULT_CHUNK_ROWS", "chunk_size", "is_source", "frames", "results", "write"]
