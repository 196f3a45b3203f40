#!/usr/bin/python3
"""Recomputes the lunar year table (src/varnel/calendar/lunar.cpp) from astronomy.

Months begin on the day of the new moon; the month holding the winter solstice is
month 11; in a year of 13 months between two such months the first month without
a major solar term is the leap month, numbered after the month before it. Days are
counted in China's standard time (UTC+8). Needs Debian's python3-ephem; not part
of the build. Prints each table entry that differs from the computed one.

    /usr/bin/python3 tools/lunartable.py [first_year last_year]
"""
import datetime
import math
import re
import sys
from pathlib import Path

import ephem

TZ = 8 / 24.0


def local_day(d):
    return ephem.Date(d + TZ).datetime().date()


def sun_longitude(d):
    sun = ephem.Sun()
    sun.compute(ephem.Date(d), epoch=ephem.Date(d))
    return math.degrees(ephem.Ecliptic(sun, epoch=ephem.Date(d)).lon)


def term_after(d, deg):
    """The moment after d when the apparent solar longitude reaches deg."""
    def off(x):
        return (sun_longitude(x) - deg + 180) % 360 - 180
    a = ephem.Date(d)
    while not (off(a) < 0 <= off(ephem.Date(a + 5))):
        a = ephem.Date(a + 5)
    b = ephem.Date(a + 5)
    for _ in range(60):
        m = ephem.Date((a + b) / 2)
        if off(m) < 0:
            a = m
        else:
            b = m
    return ephem.Date(b)


def winter_solstice(year):
    return term_after(ephem.Date(datetime.datetime(year, 12, 1)), 270)


def months_between(y):
    """(first day, number, leap) of the months from month 11 of y-1 to month 11 of y."""
    ws0, ws1 = winter_solstice(y - 1), winter_solstice(y)
    moons, t = [], ephem.Date(ws0 - 35)
    while True:
        t = ephem.next_new_moon(t)
        if t > ws1 + 1:
            break
        moons.append(local_day(t))
        t = ephem.Date(t + 1)
    i0 = max(i for i, n in enumerate(moons) if n <= local_day(ws0))
    i1 = max(i for i, n in enumerate(moons) if n <= local_day(ws1))
    starts = moons[i0:i1 + 1]
    majors, t = [], ws0
    for k in range(1, 14):
        t = term_after(ephem.Date(t + 20), (270 + 30 * k) % 360)
        majors.append(local_day(t))
    out, num, leap_done = [], 11, False
    for i in range(len(starts) - 1):
        a, b = starts[i], starts[i + 1]
        has_major = any(a <= m < b for m in majors)
        if len(starts) == 14 and i > 0 and not has_major and not leap_done:
            out.append((a, num, True))
            leap_done = True
        else:
            if i > 0:
                num = num % 12 + 1
            out.append((a, num, False))
    return out, starts[-1]


def main():
    first, last = (int(sys.argv[1]), int(sys.argv[2])) if len(sys.argv) == 3 else (1929, 2050)
    src = (Path(__file__).resolve().parent.parent / "src/varnel/calendar/lunar.cpp").read_text()
    body = src[src.index("lunarinfo[151] = {"):src.index("};")]
    table = [int(x, 16) for x in re.findall(r"0x[0-9a-fA-F]+", body)]
    months = {}
    for y in range(first - 1, last + 2):
        ms, _ = months_between(y)
        for a, n, leap in ms:
            months[a] = (n, leap)
    ordered = sorted(months.items())
    year, entries = None, {}
    for i, (a, (n, leap)) in enumerate(ordered[:-1]):
        if n == 1 and not leap:
            year = a.year
        if year is None or not first <= year <= last:
            continue
        days = (ordered[i + 1][0] - a).days
        e = entries.setdefault(year, 0)
        if leap:
            e |= n | (0x10000 if days == 30 else 0)
        elif days == 30:
            e |= 0x10000 >> n
        entries[year] = e
    for y in range(first, last + 1):
        if entries[y] != table[y - 1900]:
            print(f"{y}: table 0x{table[y - 1900]:05x}, computed 0x{entries[y]:05x}")


if __name__ == "__main__":
    main()
