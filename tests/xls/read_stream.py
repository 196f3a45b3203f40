"""Copies one stream of a compound file to a file, checking the container strictly."""
import sys

import olefile

path, stream, out = sys.argv[1], sys.argv[2], sys.argv[3]
ole = olefile.OleFileIO(path, raise_defects=olefile.DEFECT_INCORRECT)
with open(out, "wb") as f:
    f.write(ole.openstream(stream).read())
