#pragma once
// A DataWindow made in the test, a BIFF8 workbook and a colour mapper, and export fields
// bound to them as a band binds them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "export/string_test_util.h"
#include "points/export/n_dwr_colors.h"
#include "points/export/n_dwr_field.h"
#include "points/xls/n_xls_format_v97.h"
#include "points/xls/n_xls_workbook_v97.h"
#include "rt/dw/buffers.h"

namespace dwrtest {

class FieldEnv {
 public:
  // Builds the definition and fills rows: each row is a list of (column, value).
  explicit FieldEnv(const std::function<void(rt::dw::Definition&)>& build) {
    def = std::make_shared<rt::dw::Definition>();
    def->name = "d_test_field";
    build(*def);
    dw.setDefinition(def);
    colors.invo_writer = &book;
  }
  void row(const std::vector<std::pair<QString, rt::Value>>& items) {
    long r = dw.InsertRow(0);
    for (const auto& [col, v] : items) dw.SetItem(r, col, v);
  }
  // A field bound and initialised as a band does it.
  n_dwr_field& field(const QString& name, int kind, int rowInDetail = 1) {
    fields.push_back(std::make_unique<n_dwr_field>());
    n_dwr_field& f = *fields.back();
    f.of_register(&dw, &book, &colors);
    initResult = f.of_init(name, kind);
    f.ii_row_in_detail = rowInDetail;
    return f;
  }
  static n_xls_format_v97& v97(n_xls_format* f) { return *static_cast<n_xls_format_v97*>(f); }

  std::shared_ptr<rt::dw::Definition> def;
  rt::dw::DataWindow dw;
  n_xls_workbook_v97 book;
  n_dwr_colors colors;
  std::vector<std::unique_ptr<n_dwr_field>> fields;
  int initResult = 0;
};

}  // namespace dwrtest
