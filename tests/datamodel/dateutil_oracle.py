#!/usr/bin/env python3
"""python-dateutil as the independent implementation of recurrence rules.

Reads rules, one per line, as written by the recurrence tests and the
recurrence benchmark, translates each into a dateutil rruleset and answers:

  expand IN OUT   the occurrences inside each window and the nearest
                  occurrences after and before the given dates
  bench  IN OUT   occurrences per second of rruleset.between over each window,
                  and conversions per second between UTC and a zone

Input line (fields separated by blanks; date-times as YYYYMMDDHHMMSSCC,
dates as YYYYMMDD, lists as comma-separated values or "-" when empty):
  R id type freq onlyweekdays weekdays byweekday enddate exceptions
    dayofmonth month weekday weeknumber start
  W id from to          (one window)
  G id date flag        (first occurrence at or after / strictly after)
  S id date flag        (last occurrence at or before / strictly before)
  Z id tz n             (bench: n conversions from UTC and n to UTC through
                         the POSIX zone tz, at instants spread over 1970-2037)

Translation into RRULE terms, and where the rules differ on purpose:
- Periods step by the frequency from the series start's period (INTERVAL),
  weeks begin on Monday (WKST=MO), and the series start is an occurrence
  only when it fits the rule: dateutil's own behaviour, the same here.
- Daily with onlyweekdays: BYDAY=MO..FR. Weekly: BYDAY of the weekdays.
- Monthly and yearly by day: BYMONTHDAY (dates that do not exist are
  skipped, as here); by weekday: BYDAY=+nXX, or -1XX for week number 5.
- Kinds 20 and 21 (weekday on or before / on or after a day): BYMONTHDAY of
  the seven days ending / starting on that day with BYDAY of the weekday.
  RRULE cannot cross into the neighbouring month, so the generator keeps
  those seven days inside the month; the crossing cases are tested apart.
- An end date includes every time of its day: UNTIL is 23:59:59.999999.
- An exception removes the occurrence of that date at any time of day: as
  every occurrence carries the start's time, EXDATE at that time.
- The nearest search forwards ends at 3000-01-01 00:00:00.00.
- dateutil drops the microseconds of a series start; they are taken off the
  start and put back on every answer (queries move by as much the other way).
- The maximum count of an expansion is not an RRULE COUNT (it bounds a
  result list, filled period by period); the caller applies it.
"""
import sys
import time
from datetime import datetime, timedelta

from dateutil.rrule import DAILY, MONTHLY, WEEKLY, YEARLY, rrule, rruleset, MO, TU, WE, TH, FR, SA, SU

WEEKDAYS = (MO, TU, WE, TH, FR, SA, SU)
SEARCH_END = datetime(3000, 1, 1)


def parse_dt(text):
    v = int(text)
    date, t = divmod(v, 10**8)
    y, md = divmod(date, 10000)
    m, d = divmod(md, 100)
    hh, rest = divmod(t, 10**6)
    mi, rest = divmod(rest, 10**4)
    ss, cc = divmod(rest, 100)
    if hh == 24:  # 24:00, later than every time of the day
        return datetime(y, m, d) + timedelta(days=1, microseconds=-1)
    return datetime(y, m, d, hh, mi, ss, cc * 10000)


def parse_date(text):
    v = int(text)
    return datetime(v // 10000, v // 100 % 100, v % 100)


def fmt(dt):
    return "%04d%02d%02d%02d%02d%02d%02d" % (
        dt.year, dt.month, dt.day, dt.hour, dt.minute, dt.second, dt.microsecond // 10000)


def ints(text):
    return [] if text == "-" else [int(x) for x in text.split(",")]


def build(fields):
    (kind, freq, only_wd, weekdays, by_wd, end, exceptions,
     dom, month, wd, wn, start) = fields
    kind, freq, dom, month, wd, wn = int(kind), int(freq), int(dom), int(month), int(wd), int(wn)
    start = parse_dt(start)
    shift = timedelta(microseconds=start.microsecond)
    start -= shift
    kw = dict(dtstart=start, interval=freq, wkst=MO)
    if end != "-":
        kw["until"] = parse_date(end) + timedelta(days=1, microseconds=-1)
    by_wd = by_wd == "1"
    nth = WEEKDAYS[wd - 1](wn if wn < 5 else -1) if 1 <= wd <= 7 else None
    if kind == 1:
        f = DAILY
        if only_wd == "1":
            kw["byweekday"] = WEEKDAYS[:5]
    elif kind == 2:
        f = WEEKLY
        kw["byweekday"] = [WEEKDAYS[w - 1] for w in ints(weekdays)]
    elif kind in (3, 4):
        f = MONTHLY if kind == 3 else YEARLY
        if kind == 4:
            kw["bymonth"] = month
        if by_wd:
            kw["byweekday"] = nth
        else:
            kw["bymonthday"] = dom
    else:
        f = YEARLY
        kw["bymonth"] = month
        if by_wd:
            days = range(dom - 6, dom + 1) if kind == 20 else range(dom, dom + 7)
            kw["bymonthday"] = list(days)
            kw["byweekday"] = WEEKDAYS[wd - 1]
        else:
            kw["bymonthday"] = dom
    rs = rruleset()
    rs.rrule(rrule(f, **kw))
    for e in ints(exceptions):
        rs.exdate(datetime.combine(parse_date(str(e)).date(), start.time()))
    return Shifted(rs, shift)


class Shifted:
    """A rule set whose occurrences all lie `shift` later."""

    def __init__(self, rs, shift):
        self.rs, self.shift = rs, shift

    def _moved(self, d):
        return d + self.shift if d is not None else None

    def between(self, lo, hi, inc):
        return [d + self.shift for d in self.rs.between(lo - self.shift, hi - self.shift, inc=inc)]

    def after(self, d, inc):
        return self._moved(self.rs.after(d - self.shift, inc=inc))

    def before(self, d, inc):
        return self._moved(self.rs.before(d - self.shift, inc=inc))


def read(path):
    rules, queries = {}, []
    with open(path) as f:
        for line in f:
            p = line.split()
            if not p:
                continue
            if p[0] == "R":
                rules[p[1]] = build(p[2:])
            else:
                queries.append(p)
    return rules, queries


def expand(inp, out):
    rules, queries = read(inp)
    with open(out, "w") as o:
        for q in queries:
            rs = rules[q[1]]
            if q[0] == "W":
                got = rs.between(parse_dt(q[2]), parse_dt(q[3]), inc=True)
                o.write("W %s %s\n" % (q[1], " ".join(fmt(d) for d in got)))
            elif q[0] == "G":
                d = rs.after(parse_dt(q[2]), inc=q[3] != "0")
                ok = d is not None and d <= SEARCH_END
                o.write("G %s %s\n" % (q[1], fmt(d) if ok else "-"))
            elif q[0] == "S":
                d = rs.before(parse_dt(q[2]), inc=q[3] != "0")
                o.write("S %s %s\n" % (q[1], fmt(d) if d is not None else "-"))


def bench(inp, out, budget=0.05):
    """Occurrences per second of between() for each window, timed over at
    least `budget` seconds (at least one call)."""
    rules, queries = read(inp)
    with open(out, "w") as o:
        for q in queries:
            if q[0] == "Z":
                o.write("Z %s %.6g %.6g\n" % ((q[1],) + convert_rates(q[2], int(q[3]))))
            if q[0] != "W":
                continue
            rs, lo, hi = rules[q[1]], parse_dt(q[2]), parse_dt(q[3])
            calls = produced = 0
            t0 = time.perf_counter()
            while True:
                produced += len(rs.between(lo, hi, inc=True))
                calls += 1
                elapsed = time.perf_counter() - t0
                if elapsed >= budget:
                    break
            o.write("B %s %.6g %.6g\n" % (q[1], produced / elapsed, calls / elapsed))


def convert_rates(spec, n):
    """Conversions per second from UTC and to UTC through dateutil.tz."""
    from datetime import timezone
    from dateutil import tz
    zone = tz.tzstr(spec)
    step = (datetime(2037, 1, 1) - datetime(1970, 1, 1)) / n
    times = [datetime(1970, 1, 1) + i * step for i in range(n)]
    utc = [t.replace(tzinfo=timezone.utc) for t in times]
    local = [t.replace(tzinfo=zone) for t in times]
    t0 = time.perf_counter()
    for t in utc:
        t.astimezone(zone)
    t1 = time.perf_counter()
    for t in local:
        t.astimezone(timezone.utc)
    t2 = time.perf_counter()
    return n / (t1 - t0), n / (t2 - t1)


if __name__ == "__main__":
    {"expand": expand, "bench": bench}[sys.argv[1]](sys.argv[2], sys.argv[3])
