#pragma once
// Unsigned keys by position (from 1): positions index the owner's parallel arrays, so keys
// never move unless the owner sorts them. A hash index finds a key's first position at once.
#include <optional>
#include <vector>

#include <QtGlobal>

class n_associated_ulong_srv {
 public:
  virtual ~n_associated_ulong_srv() = default;

  // Appends the key and returns its position; a null key adds nothing and gives 0.
  quint32 of_add_key(std::optional<quint32> al_val);
  quint32 of_find_key(std::optional<quint32> al_val) const { return of_get_key_index(al_val); }
  // The key at a position; no value past the end. Position 0 is a caller's fault.
  std::optional<quint32> of_get_key(quint32 al_index) const;
  // The first position holding the key, or 0.
  quint32 of_get_key_index(std::optional<quint32> al_val) const;
  quint32 of_get_keys_count() const { return il_key_count; }
  // Ascending order without repeats; positions change.
  qint16 of_sort_keys();
  // The position of the smallest key not below al_from_key (the last of equal ones), or 0.
  quint32 of_get_index_min_key(quint32 al_from_key) const;

 private:
  // Keeps the first position of a key (a key already there keeps its position).
  void index_first(quint32 key, quint32 position);
  std::vector<quint32> il_keys;
  quint32 il_key_count = 0;
  // The first position of each key, open-addressed by key (0: a free slot); a row key per
  // sheet row costs a few bytes, not a heap block.
  std::vector<quint32> first_position = std::vector<quint32>(16, 0);
  quint32 il_indexed = 0;
  size_t slot_of(quint32 key) const { return size_t((key * 0x9E3779B1u) & (first_position.size() - 1)); }
};
