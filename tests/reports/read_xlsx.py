#!/usr/bin/python3
"""Prints a workbook's first sheet as a spreadsheet program reads it: one line per
row, each cell as TYPE:VALUE|FORMAT separated by tabs (empty cells as -), so a test
compares cells, types and number formats."""
import datetime
import sys

import openpyxl


def cell(c):
    v = c.value
    if v is None:
        return "-"
    if isinstance(v, datetime.datetime):
        kind, text = "date", v.strftime("%Y-%m-%d") if v.time() == datetime.time(0) else v.isoformat()
    elif isinstance(v, datetime.time):
        kind, text = "time", v.strftime("%H:%M")
    elif isinstance(v, datetime.timedelta):
        minutes = round(v.total_seconds() / 60)
        kind, text = "duration", "%02d:%02d" % (minutes // 60, minutes % 60)
    elif isinstance(v, bool):
        kind, text = "bool", str(v)
    elif isinstance(v, (int, float)):
        # Every digit stored: an amount that is not rounded shows as such.
        kind, text = "number", ("%.15g" % v)
    else:
        kind, text = "text", str(v)
    fmt = c.number_format if kind != "text" else ""
    return "%s:%s%s" % (kind, text, "|" + fmt if fmt and fmt != "General" else "")


book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
for row in sheet.iter_rows():
    cells = [cell(c) for c in row]
    while cells and cells[-1] == "-":
        cells.pop()
    print("\t".join(cells))
