#!/usr/bin/env python3
"""Reads an exported report back with independent readers and prints it as JSON.

    read_export.py csv FILE   -> Python's csv module (utf-8-sig, ';'): tables split at empty
                                 lines, each {"title", "header", "rows"} of strings
    read_export.py xlsx FILE  -> openpyxl: one table per sheet, each cell tagged with its
                                 type ({"n": number}, {"d": "ISO date-time"}, {"s": text},
                                 null), plus the sheet's frozen cell, whether its header row
                                 is bold, and the column widths
"""
import csv
import datetime
import json
import sys


def read_csv(path):
    tables, current = [], None
    with open(path, encoding="utf-8-sig", newline="") as f:
        for row in csv.reader(f, delimiter=";"):
            if not row:
                current = None
                continue
            if current is None:
                current = {"title": row[0], "header": None, "rows": []}
                tables.append(current)
            elif current["header"] is None:
                current["header"] = row
            else:
                current["rows"].append(row)
    return tables


def tag(value):
    if value is None:
        return None
    if isinstance(value, bool):
        return {"b": value}
    if isinstance(value, (int, float)):
        return {"n": value}
    if isinstance(value, datetime.datetime):
        # A stored serial number carries float noise below the millisecond.
        value = (value + datetime.timedelta(microseconds=500)).replace(microsecond=0)
        return {"d": value.isoformat()}
    return {"s": str(value)}


def read_xlsx(path):
    import openpyxl

    book = openpyxl.load_workbook(path)
    tables = []
    for sheet in book.worksheets:
        rows = list(sheet.iter_rows())
        header = [c.value for c in rows[0]] if rows else []
        widths = {}
        for letter, dim in sheet.column_dimensions.items():
            widths[letter] = dim.width
        tables.append({
            "title": sheet.title,
            "header": header,
            "header_bold": all(c.font.b for c in rows[0]) if rows else False,
            "freeze": sheet.freeze_panes,
            "widths": widths,
            "formats": [c.number_format for c in rows[1]] if len(rows) > 1 else [],
            "rows": [[tag(c.value) for c in r] for r in rows[1:]],
        })
    return tables


if __name__ == "__main__":
    kind, path = sys.argv[1], sys.argv[2]
    tables = read_csv(path) if kind == "csv" else read_xlsx(path)
    json.dump(tables, sys.stdout, ensure_ascii=False)
