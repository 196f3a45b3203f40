/*
 * Keeps keys in an append-only vector addressed by position from 1, plus an open-addressed table
 * that maps each distinct key to the first position holding it. Lookups probe linearly from the
 * key's slot until they reach a free slot. Sorting rebuilds both the vector and the table.
 */
#include "points/xls/n_associated_ulong_srv.h"

#include <stdexcept>

quint32 n_associated_ulong_srv::of_add_key(std::optional<quint32> al_val) {
  if (!al_val) return 0;
  il_keys.push_back(*al_val);
  ++il_key_count;
  index_first(*al_val, il_key_count);
  return il_key_count;
}

void n_associated_ulong_srv::index_first(quint32 key, quint32 position) {
  // The table size is always a power of two (16, then doubled), so masking wraps the probe.
  size_t mask = first_position.size() - 1;
  for (size_t i = slot_of(key);; i = (i + 1) & mask) {
    if (first_position[i] == 0) {
      first_position[i] = position;
      break;
    }
    // A repeated key keeps its earlier position and is not counted.
    if (il_keys[first_position[i] - 1] == key) return;
  }
  // The table grows once more than half its slots are used: the ninth distinct key in 16 slots
  // moves everything to 32.
  if (++il_indexed * 2 <= first_position.size()) return;
  // half full: twice the slots, every key placed again
  std::vector<quint32> old(first_position.size() * 2, 0);
  old.swap(first_position);
  mask = first_position.size() - 1;
  for (quint32 p : old) {
    if (p == 0) continue;
    size_t i = slot_of(il_keys[p - 1]);
    while (first_position[i] != 0) i = (i + 1) & mask;
    first_position[i] = p;
  }
}

std::optional<quint32> n_associated_ulong_srv::of_get_key(quint32 al_index) const {
  if (al_index == 0) throw std::out_of_range("n_associated_ulong_srv: position 0");
  if (al_index > il_key_count) return std::nullopt;
  return il_keys[al_index - 1];
}

quint32 n_associated_ulong_srv::of_get_key_index(std::optional<quint32> al_val) const {
  if (!al_val) return 0;
  const size_t mask = first_position.size() - 1;
  for (size_t i = slot_of(*al_val); first_position[i] != 0; i = (i + 1) & mask)
    if (il_keys[first_position[i] - 1] == *al_val) return first_position[i];
  return 0;
}

quint32 n_associated_ulong_srv::of_get_index_min_key(quint32 al_from_key) const {
  quint32 ret = 0;
  quint32 min_key = 0xFFFFFFFFu;
  for (quint32 i = 1; i <= il_key_count; ++i) {
    quint32 k = il_keys[i - 1];
    // Using <= lets a later equal key win, which gives its last position.
    if (k >= al_from_key && k <= min_key) {
      ret = i;
      min_key = k;
    }
  }
  return ret;
}

qint16 n_associated_ulong_srv::of_sort_keys() {
  std::vector<quint32> fresh;
  quint64 start = 0;
  // Each pass takes the smallest key not below start, then restarts one above it, so 5,3,5 becomes
  // 3,5. Start is 64-bit, so a key of 0xFFFFFFFF still ends the loop.
  while (start <= 0xFFFFFFFFull) {
    quint32 i = of_get_index_min_key(quint32(start));
    if (i == 0) break;
    quint32 k = il_keys[i - 1];
    fresh.push_back(k);
    start = quint64(k) + 1;
  }
  il_keys.swap(fresh);
  il_key_count = quint32(il_keys.size());
  first_position.assign(16, 0);
  il_indexed = 0;
  for (quint32 i = 0; i < il_key_count; ++i) index_first(il_keys[i], i + 1);
  return 1;
}
