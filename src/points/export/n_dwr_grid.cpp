/*
 * Keeps one axis's split positions in creation order beside a list of their identifiers sorted by
 * position, so each cell is the gap between two neighbouring sorted splits. of_add_split reuses
 * what of_find_split finds or appends and re-sorts; every position and width query goes through
 * sorted_pos.
 */
#include "points/export/n_dwr_grid.h"

#include <cstdlib>

long n_dwr_grid::of_find_split(long al_val) const {
  if (il_split_count < 1) return -1;
  // The distance must be strictly below ii_round_ratio, and the first hit in creation order wins
  // even when a later split lies nearer.
  for (long k = 1; k <= il_split_count; ++k)
    if (std::labs(il_splitter[k - 1] - al_val) < ii_round_ratio) return k;
  return -1;
}

long n_dwr_grid::of_add_split(long al_val) {
  long k = of_find_split(al_val);
  if (k >= 1) return k;
  ++il_split_count;
  const long n = il_split_count;
  il_splitter.push_back(al_val);
  std::vector<long> ord;
  ord.reserve(size_t(n));
  bool placed = false;
  for (long id : il_splitter_ind_ord) {
    // The new identifier goes before the first split lying further on, so the list stays
    // ascending; with none further on it goes last.
    if (!placed && il_splitter[id - 1] > al_val) {
      ord.push_back(n);
      placed = true;
    }
    ord.push_back(id);
  }
  if (!placed) ord.push_back(n);
  il_splitter_ind_ord.swap(ord);
  return n;
}

long n_dwr_grid::sorted_pos(long ind) const {
  for (long p = 1; p <= il_split_count; ++p)
    if (il_splitter_ind_ord[p - 1] == ind) return p;
  return 0;
}

int n_dwr_grid::of_get_pos(long al_start_ind, long al_stop_ind, long& al_pos, int& ai_merge_cnt) const {
  const long s = sorted_pos(al_start_ind), e = sorted_pos(al_stop_ind);
  if (s == 0 || e == 0 || s > e) return -1;
  al_pos = s;
  // Sorted positions s and e bound e-s cells: s=2, e=5 cover cells 2 to 4, so two beyond the
  // first; s equal to e gives -1.
  ai_merge_cnt = int(e - s - 1);
  return 1;
}

long n_dwr_grid::of_get_splits_between(long al_split_ind_from, long al_split_ind_to) const {
  const long s = sorted_pos(al_split_ind_from), e = sorted_pos(al_split_ind_to);
  if (s == 0 || e == 0 || e < s) return -1;
  return e - s;
}

long n_dwr_grid::of_get_col_width(long al_col) const {
  if (al_col <= 0 || al_col >= il_split_count) return -1;
  // Cell al_col lies between sorted positions al_col and al_col+1, so valid cells run from 1 to
  // il_split_count-1.
  return il_splitter[il_splitter_ind_ord[al_col] - 1] - il_splitter[il_splitter_ind_ord[al_col - 1] - 1];
}

long n_dwr_grid::of_find_min_split() const {
  long best = -1;
  for (long k = 1; k <= il_split_count; ++k)
    if (best < 0 || il_splitter[k - 1] < il_splitter[best - 1]) best = k;
  return best;
}

long n_dwr_grid::of_find_max_split() const {
  long best = -1;
  for (long k = 1; k <= il_split_count; ++k)
    if (best < 0 || il_splitter[k - 1] > il_splitter[best - 1]) best = k;
  return best;
}
