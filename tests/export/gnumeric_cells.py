"""Reads a spreadsheet file with Gnumeric's ssconvert and prints its first sheet as JSON.

For every cell: row, column, the type Gnumeric gives its value ("number", "text", ...), the
stored value and the text Gnumeric shows for it. Usage: gnumeric_cells.py FILE WORKDIR
"""
import csv
import gzip
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

path, work = sys.argv[1], sys.argv[2]
xml_out = os.path.join(work, "cells.gnumeric.xml")
csv_out = os.path.join(work, "cells.csv")
subprocess.run(["ssconvert", "-T", "Gnumeric_XmlIO:sax:0", path, xml_out], check=True, capture_output=True)
subprocess.run(["ssconvert", "-T", "Gnumeric_stf:stf_assistant", "-O", "format=preserve separator=, sheet=",
                path, csv_out], check=False, capture_output=True)
if not os.path.exists(csv_out):
    subprocess.run(["ssconvert", "-T", "Gnumeric_stf:stf_assistant", "-O", "format=preserve separator=,",
                    path, csv_out], check=True, capture_output=True)

with open(xml_out, "rb") as f:
    data = f.read()
if data[:2] == b"\x1f\x8b":
    data = gzip.decompress(data)
root = ET.fromstring(data)
ns = {"gnm": "http://www.gnumeric.org/v10.dtd"}
sheet = root.find("gnm:Sheets/gnm:Sheet", ns)
# Gnumeric's value types: 10 empty, 20 boolean, 30 error, 40 number, 60 text
kinds = {"10": "empty", "20": "boolean", "30": "error", "40": "number", "60": "text"}

with open(csv_out, encoding="utf-8", newline="") as f:
    shown = list(csv.reader(f))

cells = []
for c in sheet.findall("gnm:Cells/gnm:Cell", ns):
    r, col = int(c.get("Row")), int(c.get("Col"))
    kind = kinds.get(c.get("ValueType"), "formula" if c.get("ValueType") is None else c.get("ValueType"))
    text = shown[r][col] if r < len(shown) and col < len(shown[r]) else ""
    cells.append({"r": r, "c": col, "type": kind, "value": c.text or "", "shown": text.replace("\u2212", "-")})
json.dump({"cells": cells}, sys.stdout, ensure_ascii=False)
