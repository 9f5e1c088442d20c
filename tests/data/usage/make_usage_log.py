#!/usr/bin/env python3
"""Writes 00-1A-2B-3C-4D-5E.dat: a usage log of one record per day from 20 Nov 2025 to
12 Dec 2026, every ninth day left out (days without traffic), with amounts that differ from day
to day. It spans a year end, an ISO week 53 and months of every length."""
import datetime
import os
import struct

EPOCH = datetime.date(1899, 12, 30)
FIRST = datetime.date(2025, 11, 20)
LAST = datetime.date(2026, 12, 12)

records = b""
day, i = FIRST, 0
while day <= LAST:
    if i % 9 != 4:
        received = ((i * 7919) % 5000 + 1) * 104729 + i
        sent = ((i * 104729) % 3000 + 1) * 7919 + 3 * i
        records += struct.pack("<dQQ", float((day - EPOCH).days), received, sent)
    day += datetime.timedelta(days=1)
    i += 1

with open(os.path.join(os.path.dirname(__file__), "00-1A-2B-3C-4D-5E.dat"), "wb") as f:
    f.write(records)
