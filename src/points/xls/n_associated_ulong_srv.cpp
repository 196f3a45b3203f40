#include "points/xls/n_associated_ulong_srv.h"

#include <stdexcept>

quint32 n_associated_ulong_srv::of_add_key(std::optional<quint32> al_val) {
  if (!al_val) return 0;
  il_keys.push_back(*al_val);
  ++il_key_count;
  first_position.try_emplace(*al_val, il_key_count);
  return il_key_count;
}

std::optional<quint32> n_associated_ulong_srv::of_get_key(quint32 al_index) const {
  if (al_index == 0) throw std::out_of_range("n_associated_ulong_srv: position 0");
  if (al_index > il_key_count) return std::nullopt;
  return il_keys[al_index - 1];
}

quint32 n_associated_ulong_srv::of_get_key_index(std::optional<quint32> al_val) const {
  if (!al_val) return 0;
  auto it = first_position.find(*al_val);
  return it == first_position.end() ? 0 : it->second;
}

quint32 n_associated_ulong_srv::of_get_index_min_key(quint32 al_from_key) const {
  quint32 ret = 0;
  quint32 min_key = 0xFFFFFFFFu;
  for (quint32 i = 1; i <= il_key_count; ++i) {
    quint32 k = il_keys[i - 1];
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
  while (start <= 0xFFFFFFFFull) {
    quint32 i = of_get_index_min_key(quint32(start));
    if (i == 0) break;
    quint32 k = il_keys[i - 1];
    fresh.push_back(k);
    start = quint64(k) + 1;
  }
  il_keys.swap(fresh);
  il_key_count = quint32(il_keys.size());
  first_position.clear();
  for (quint32 i = 0; i < il_key_count; ++i) first_position.try_emplace(il_keys[i], i + 1);
  return 1;
}
