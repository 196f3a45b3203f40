#pragma once
// Helpers of the export tests: small DataWindows filled in memory, and the written file read
// back by xlrd.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <ostream>

#include "rt/dw/buffers.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace exporttest {

// A definition made in place (not registered).
std::shared_ptr<rt::dw::Definition> newDefinition(rt::dw::Style style = rt::dw::Style::Grid);

// A list whose records take one sheet row each: the text column "name" (10), no header.
std::shared_ptr<rt::dw::Definition> oneRowRecords();

// Reads the file with /usr/bin/python3 (olefile, xlrd); an empty object when it cannot be read.
QJsonObject readXls(const QString& path);
// Any file version: {"streams": [...], "biff": 50 or 80, "rows": [[values of row 0], ...]}.
QJsonObject readXlsAnyVersion(const QString& path);
// The first sheet as Gnumeric reads it: {"cells": [{"r", "c", "type" ("number", "text" ...),
// "value", "shown"}]}; an empty object when it cannot be read.
QJsonObject readGnumeric(const QString& path);
// The first sheet of what readXls gave.
QJsonObject sheet(const QJsonObject& book);
// The cell at (row, col) of a sheet, or an empty object.
QJsonObject cell(const QJsonObject& sheet, int row, int col);
// Merged ranges as "r1-r2,c1-c2" (last row and column included).
QStringList merged(const QJsonObject& sheet);

// What the sheet stores for a column width in characters (256ths, padded by 0.72) and for a
// row height in points (twips, rounded to a quarter point).
int excelWidth(double chars);
int excelHeight(double points);

}  // namespace exporttest
