#pragma once
// Unsigned keys by position (from 1): positions index the owner's parallel arrays, so keys
// never move unless the owner sorts them. A hash index finds a key's first position at once.
#include <optional>
#include <unordered_map>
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
  std::vector<quint32> il_keys;
  quint32 il_key_count = 0;
  std::unordered_map<quint32, quint32> first_position;
};
