#pragma once
// The layout grid of one axis: object edges become splits, the gaps between neighbouring
// splits (in ascending position) become worksheet columns or rows. An edge closer than the
// rounding ratio to an existing split falls onto it. Splits are named by identifiers handed
// out in creation order (from 1); cells count from 1.
#include <vector>

class n_dwr_grid {
 public:
  std::vector<long> il_splitter;          // position of split k at index k-1
  std::vector<long> il_splitter_ind_ord;  // identifiers in ascending order of position
  int ii_round_init_ratio = 20;
  int ii_round_ratio = 20;
  long il_split_count = 0;

  // Identifier of the split standing for the position: an existing one within the ratio,
  // else a new one.
  long of_add_split(long al_val);
  // First split (in creation order) within the ratio, or -1.
  long of_find_split(long al_val) const;
  // First cell and further cells covered from split start to split stop; -1 (outputs
  // untouched) when either is unknown or stop lies before start.
  int of_get_pos(long al_start_ind, long al_stop_ind, long& al_pos, int& ai_merge_cnt) const;
  // Width of cell al_col, or -1.
  long of_get_col_width(long al_col) const;
  long of_get_split_count() const { return il_split_count; }
  long of_get_splits_between(long al_split_ind_from, long al_split_ind_to) const;
  long of_find_min_split() const;
  long of_find_max_split() const;

 private:
  long sorted_pos(long ind) const;  // 1-based sorted position, 0 when unknown
};
