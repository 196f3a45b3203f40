/*
 * A chained hash table for derived tables, which supply hash_of and create_entry. Each entry
 * carries invo_next, il_hash and a key, and the table owns and deletes its entries. A lookup walks
 * the chain of slot_of(hash). get_entry adds a missing key at the head of its chain, and first
 * doubles the slot count when the entries outnumber il_field_max_value; extend then moves each
 * entry whose slot changes under the new modulus.
 */
#pragma once
// The chained hash table shared by the text-keyed and the blob-keyed tables: slot i (from 1)
// holds the chain of hashes with (hash mod il_field_max_value) + 1 == i; new entries stand at
// the head of their chain; the table doubles when the entries outnumber the usable slots.
#include <cmath>
#include <vector>

template <class Entry, class Key>
class xls_hash_table {
 public:
  xls_hash_table() : invo_fields(size_t(il_field_max_value) + 1, nullptr) {}
  virtual ~xls_hash_table() {
    for (Entry*& head : invo_fields) {
      while (head) {
        Entry* e = head;
        head = static_cast<Entry*>(e->invo_next);
        delete e;
      }
    }
  }
  // Copies would delete the same entries twice.
  xls_hash_table(const xls_hash_table&) = delete;
  xls_hash_table& operator=(const xls_hash_table&) = delete;

  qint32 il_field_max_value = 7;
  qint32 il_field_count = 0;
  // -1 means no limit on the slot count extend may reach.
  qint32 il_max_capacity = -1;

 protected:
  std::vector<Entry*> invo_fields;  // element i-1 is slot i

  // The entry factory; a plain table makes none.
  virtual Entry* create_entry() { return nullptr; }
  virtual quint32 hash_of(const Key& key) const = 0;

  // Folds the higher bits into the low ones the modulus reads: 64 becomes 66.
  static quint32 finish_hash(quint32 h) { return h + (h >> 5); }

  size_t slot_of(quint32 hash) const { return size_t(hash % quint32(il_field_max_value)); }

  bool matches(const Entry* e, const Key& key, quint32 hash) const {
    if (e->il_hash != hash) return false;
    // A null key never matches, so each get_entry with one adds a new entry, and delete_key
    // removes none.
    if (key.isNull() || e->key().isNull()) return false;
    return e->key() == key;
  }

  Entry* find_entry(const Key& key) const {
    quint32 h = hash_of(key);
    for (Entry* e = invo_fields[slot_of(h)]; e; e = static_cast<Entry*>(e->invo_next))
      if (matches(e, key, h)) return e;
    return nullptr;
  }

  Entry* get_entry(const Key& key) {
    // Growing before the lookup means the new entry's slot uses the current modulus. When extend
    // refuses because of il_max_capacity, the table keeps its size and the chains grow.
    if (il_field_count > il_field_max_value) extend(1);
    quint32 h = hash_of(key);
    size_t s = slot_of(h);
    for (Entry* e = invo_fields[s]; e; e = static_cast<Entry*>(e->invo_next))
      if (matches(e, key, h)) return e;
    Entry* e = create_entry();
    if (!e) return nullptr;
    ++il_field_count;
    e->invo_next = invo_fields[s];
    e->il_hash = h;
    e->set_key(key);
    invo_fields[s] = e;
    return e;
  }

  // Removes every entry with the key, and returns 1 also when none matched.
  int delete_key(const Key& key) {
    quint32 h = hash_of(key);
    size_t s = slot_of(h);
    Entry* prev = nullptr;
    Entry* e = invo_fields[s];
    while (e) {
      Entry* next = static_cast<Entry*>(e->invo_next);
      if (matches(e, key, h)) {
        if (prev) prev->invo_next = next;
        else invo_fields[s] = next;
        --il_field_count;
        delete e;
      } else {
        prev = e;
      }
      e = next;
    }
    return 1;
  }

  int extend(qint32 al_power) {
    qint32 old = il_field_max_value + 1;
    // Example: 8 slots and al_power 1 give 16 slots and modulus 15.
    qint32 neu = qint32(qint64(old) * qint64(std::pow(2.0, double(al_power))));
    if (il_max_capacity != -1 && neu > il_max_capacity) return -1;
    il_field_max_value = neu - 1;
    invo_fields.resize(size_t(neu), nullptr);
    // Only the old slots are walked, since the added ones start empty.
    for (qint32 i = 0; i < old; ++i) {
      Entry* prev = nullptr;
      Entry* e = invo_fields[size_t(i)];
      while (e) {
        Entry* next = static_cast<Entry*>(e->invo_next);
        size_t target = slot_of(e->il_hash);
        if (target == size_t(i)) {
          prev = e;
        } else {
          if (prev) prev->invo_next = next;
          else invo_fields[size_t(i)] = next;
          e->invo_next = invo_fields[target];
          invo_fields[target] = e;
        }
        e = next;
      }
    }
    return 1;
  }

  qint32 capacity() const { return il_field_max_value + 1; }

  qint32 keys(std::vector<Key>& out) const {
    std::vector<Key> list;
    for (Entry* head : invo_fields)
      for (Entry* e = head; e; e = static_cast<Entry*>(e->invo_next)) list.push_back(e->key());
    out.swap(list);
    return qint32(out.size());
  }

  // A negative value clears the limit; otherwise the limit is never below the current size, so
  // with 16 slots a request for 10 sets 16.
  int set_max_capacity(qint32 al_new_max_capacity) {
    if (al_new_max_capacity < 0) il_max_capacity = -1;
    else il_max_capacity = al_new_max_capacity > capacity() ? al_new_max_capacity : capacity();
    return 1;
  }

  int set_capacity(qint32 al_new_capacity) {
    qint32 cap = capacity();
    if (al_new_capacity <= cap) return 1;
    // Example with 8 slots: 20 gives log2(19) − 3 ≈ 1.25, so power is 2 and there are 32 slots; 9
    // gives just over 0, so power is 1 and there are 16 slots.
    double lg = std::log(double(al_new_capacity - 1)) / std::log(2.0) - std::log(double(cap)) / std::log(2.0) + 0.00001;
    qint32 power = qint32(lg) + 1;
    if (power < 1) return 1;
    return extend(power);
  }
};
