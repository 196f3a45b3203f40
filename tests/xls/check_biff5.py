"""Reads a BIFF5 spreadsheet file the way other programs do and prints what it holds as JSON.

The container is checked by olefile with strict defect checking (it must hold the one stream
"Book"), the workbook by xlrd with formatting information; text is decoded by xlrd through the
code page the file declares. Usage: check_biff5.py FILE
"""
import json
import sys

import olefile
import xlrd

path = sys.argv[1]

ole = olefile.OleFileIO(path, raise_defects=olefile.DEFECT_INCORRECT)
out = {"streams": ["/".join(s) for s in ole.listdir()], "stream_size": ole.get_size("Book")}
stream = ole.openstream("Book").read()
ole.close()

# Page header and footer texts (xlrd does not read them), one of each per sheet in order.
pages = {0x14: [], 0x15: []}
pos = 0
while pos + 4 <= len(stream):
    rid = stream[pos] | (stream[pos + 1] << 8)
    length = stream[pos + 2] | (stream[pos + 3] << 8)
    if rid in pages:
        pages[rid].append(stream[pos + 5:pos + 5 + stream[pos + 4]])
    pos += 4 + length

book = xlrd.open_workbook(path, formatting_info=True)
out["biff_version"] = book.biff_version
out["codepage"] = book.codepage
out["encoding"] = book.encoding
out["datemode"] = book.datemode
out["names"] = [[n.name, n.scope, n.result.kind if n.result else None,
                 [list(r.coords) for r in (n.result.value if n.result else [])]]
                for n in book.name_obj_list]


def colour(index):
    rgb = book.colour_map.get(index)
    return list(rgb) if rgb else None


sheets = []
for sh in book.sheets():
    s = {"name": sh.name, "nrows": sh.nrows, "ncols": sh.ncols,
         "merged": [list(m) for m in sh.merged_cells],
         "colwidths": {str(c): ci.width for c, ci in sh.colinfo_map.items()},
         "colhidden": [c for c, ci in sh.colinfo_map.items() if ci.hidden],
         "rowheights": {str(r): ri.height for r, ri in sh.rowinfo_map.items()},
         "header": pages[0x14][len(sheets)].decode(book.encoding),
         "footer": pages[0x15][len(sheets)].decode(book.encoding), "cells": []}
    for r in range(sh.nrows):
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            xf = book.xf_list[cell.xf_index]
            font = book.font_list[xf.font_index]
            info = {"r": r, "c": c, "type": cell.ctype, "value": cell.value, "xf": cell.xf_index,
                    "font": font.name, "bold": font.weight >= 700, "italic": bool(font.italic),
                    "underline": font.underline_type, "height": font.height,
                    "colour": colour(font.colour_index),
                    "format": book.format_map[xf.format_key].format_str,
                    "fill": colour(xf.background.pattern_colour_index)
                    if xf.background.fill_pattern else None,
                    "halign": xf.alignment.hor_align, "wrap": xf.alignment.text_wrapped,
                    "border_bottom": xf.border.bottom_line_style}
            if cell.ctype == xlrd.XL_CELL_DATE:
                info["date"] = list(xlrd.xldate_as_tuple(cell.value, book.datemode))
            s["cells"].append(info)
    sheets.append(s)
out["sheets"] = sheets
json.dump(out, sys.stdout, ensure_ascii=False)
