"""Compares the results of two builds of the library, as printed by api_results.c.

  compare_results.py REFERENCE OTHER MAX_ULP MAX_RELATIVE

A line is "<class> <call> <field> <value>". Lines of class "bits" must be equal; lines of class
"ulp" may differ by at most MAX_ULP units in the last place, lines of class "rel" by at most
MAX_RELATIVE of the reference value. Prints the largest difference of each class and where;
exits 1 when a line is missing or outside its bound.
"""
import math
import struct
import sys


def read(path):
    results = {}
    with open(path, encoding="ascii") as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            cls, call, field, value = line.split()
            results[(call, field)] = (cls, value)
    return results


def ordered(x):
    """The double's bits as an integer that counts up with the value (-0.0 and 0.0 meet)."""
    (i,) = struct.unpack("<q", struct.pack("<d", x))
    return i if i >= 0 else -(i & 0x7FFFFFFFFFFFFFFF)


def value(text):
    if text == "nan":
        return math.nan
    if text.startswith(("0x", "-0x", "inf", "-inf")):
        return float.fromhex(text) if "x" in text else float(text)
    return float(int(text))


def ulps(a, b):
    if math.isnan(a) or math.isnan(b):
        return 0 if math.isnan(a) and math.isnan(b) else math.inf
    if math.isinf(a) or math.isinf(b):
        return 0 if a == b else math.inf
    return abs(ordered(a) - ordered(b))


def relative(a, b):
    if math.isnan(a) or math.isnan(b):
        return 0.0 if math.isnan(a) and math.isnan(b) else math.inf
    if a == b:
        return 0.0
    return abs(a - b) / abs(a) if a != 0.0 else math.inf


def main():
    reference, other = read(sys.argv[1]), read(sys.argv[2])
    max_ulp, max_relative = int(sys.argv[3]), float(sys.argv[4])
    faults = 0
    largest = {}
    for key, (cls, text) in sorted(reference.items()):
        if key not in other:
            print("missing: %s %s" % key)
            faults += 1
            continue
        a, b = value(text), value(other[key][1])
        d = relative(a, b) if cls == "rel" else ulps(a, b)
        if d > largest.get(cls, (-1.0, ""))[0]:
            largest[cls] = (d, "%s %s (%s against %s)" % (key[0], key[1], text, other[key][1]))
        bound = {"bits": 0, "ulp": max_ulp, "rel": max_relative}[cls]
        if not d <= bound:
            print("outside the %s bound: %s %s: %s against %s (%g)"
                  % (cls, key[0], key[1], text, other[key][1], d))
            faults += 1
    for key in sorted(set(other) - set(reference)):
        print("not in the reference: %s %s" % key)
        faults += 1
    print("%d results compared" % len(reference))
    unit = {"bits": "ulp", "ulp": "ulp", "rel": "relative"}
    for cls, (d, where) in sorted(largest.items()):
        print("  %s: largest difference %g %s at %s" % (cls, d, unit[cls], where))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
