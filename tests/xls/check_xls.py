"""Reads a spreadsheet file the way other programs do and prints what it holds as JSON.

The container is checked by olefile with strict defect checking, the workbook by xlrd with
formatting information. Usage: check_xls.py FILE [MAXROWS]; only rows below MAXROWS and the
last row are listed cell by cell, the rest is counted.
"""
import json
import sys

import olefile
import xlrd

path = sys.argv[1]
max_rows = int(sys.argv[2]) if len(sys.argv) > 2 else 1000

ole = olefile.OleFileIO(path, raise_defects=olefile.DEFECT_INCORRECT)
size = ole.get_size("Workbook")
out = {
    "streams": ["/".join(s) for s in ole.listdir()],
    "stream_size": size,
    "mini_stream": size < ole.minisectorcutoff,
}
ole.close()

book = xlrd.open_workbook(path, formatting_info=True)
out["datemode"] = book.datemode
out["palette_10"] = list(book.colour_map.get(10) or [])


def colour(index):
    rgb = book.colour_map.get(index)
    return list(rgb) if rgb else None


def cell_info(sh, r, c):
    cell = sh.cell(r, c)
    xf = book.xf_list[cell.xf_index]
    font = book.font_list[xf.font_index]
    info = {
        "r": r, "c": c, "type": cell.ctype, "value": cell.value, "xf": cell.xf_index,
        "font": font.name, "bold": font.weight >= 700, "italic": bool(font.italic),
        "underline": font.underline_type, "height": font.height,
        "colour": colour(font.colour_index),
        "format": book.format_map[xf.format_key].format_str,
        "fill": colour(xf.background.pattern_colour_index) if xf.background.fill_pattern else None,
        "halign": xf.alignment.hor_align, "wrap": xf.alignment.text_wrapped,
        "border_bottom": xf.border.bottom_line_style,
    }
    if cell.ctype == xlrd.XL_CELL_DATE:
        info["date"] = list(xlrd.xldate_as_tuple(cell.value, book.datemode))
    return info


sheets = []
for sh in book.sheets():
    s = {"name": sh.name, "nrows": sh.nrows, "ncols": sh.ncols,
         "merged": [list(m) for m in sh.merged_cells],
         "colwidths": {str(c): ci.width for c, ci in sh.colinfo_map.items()},
         "colhidden": [c for c, ci in sh.colinfo_map.items() if ci.hidden],
         "rowheights": {}, "cells": [], "counts": {}, "text_chars": 0, "number_sum": 0.0}
    for r in range(sh.nrows):
        listed = r < max_rows or r == sh.nrows - 1
        if listed and r in sh.rowinfo_map:
            s["rowheights"][str(r)] = sh.rowinfo_map[r].height
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            key = str(cell.ctype)
            s["counts"][key] = s["counts"].get(key, 0) + 1
            if cell.ctype == xlrd.XL_CELL_TEXT:
                s["text_chars"] += len(cell.value)
            elif cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
                s["number_sum"] += cell.value
            if listed and cell.ctype != xlrd.XL_CELL_EMPTY:
                s["cells"].append(cell_info(sh, r, c))
    sheets.append(s)
out["sheets"] = sheets
json.dump(out, sys.stdout, ensure_ascii=False)
