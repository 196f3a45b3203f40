// The writer's services: code pages, the record buffer, hash tables, the key list and the
// shared string table.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/winapi/codepage.h"
#include "points/xls/n_associated_ulong_srv.h"
#include "points/xls/n_cst_hash_long.h"
#include "points/xls/n_cst_sst.h"
#include "points/xls/n_cst_unicode_hash_long.h"
#include "points/xls/n_xls_data.h"
#include "points/xls/n_xls_subroutines_v97.h"
#include "rt/ole/olestorage.h"
#include "rt/ole/olestream.h"
#include "xls/xls_test_util.h"

using xlstest::dump;
using xlstest::hex;

// to_unicode gives UTF-16LE bytes, and to_ansi reads them back. An empty string gives empty but
// non-null bytes, and a trailing odd byte is dropped ("61 00 62" gives "a"). Characters that code
// page 936 lacks return as '?' or the replacement given, the surrogate pair counting as one.
TEST(CodePage, SystemCodePageIsGbkAndUnknownCharactersBecomeTheDefault) {
  n_xls_subroutines_v97 sub;
  EXPECT_EQ(sub.to_unicode(QStringLiteral("abc")), hex("61 00 62 00 63 00"));
  EXPECT_FALSE(sub.to_unicode(QStringLiteral("")).isNull());
  EXPECT_TRUE(sub.to_unicode(QStringLiteral("")).isEmpty());
  EXPECT_EQ(sub.to_unicode(QStringLiteral("中")), hex("2D 4E"));
  EXPECT_EQ(sub.to_ansi(hex("61 00 62 00 63 00")), QStringLiteral("abc"));
  EXPECT_EQ(sub.to_ansi(hex("61 00 62")), QStringLiteral("a"));
  EXPECT_EQ(sub.to_ansi(QByteArray("", 0)), QStringLiteral(""));
  EXPECT_EQ(sub.to_ansi(hex("2D 4E")), QStringLiteral("中"));
  // U+20000 (a surrogate pair) and U+0E01 (Thai) are not in code page 936.
  const QByteArray outside = sub.to_unicode(QStringLiteral("a𠀀ก"));
  EXPECT_EQ(sub.to_ansi(outside), QStringLiteral("a??"));
  EXPECT_EQ(sub.to_ansi(outside, 0), QStringLiteral("a??"));
  EXPECT_EQ(sub.to_ansi(outside, 0, QChar('_')), QStringLiteral("a__"));
  // Round trip through code page 0 for text the code page holds.
  const QString text = QStringLiteral("加油站 VIP 卡 № 12");
  EXPECT_EQ(sub.to_ansi(sub.to_unicode(text)), text);
  // Explicit code pages go through the text's system bytes.
  EXPECT_EQ(sub.to_unicode(QStringLiteral("中"), 936), hex("2D 4E"));
  EXPECT_EQ(sub.to_unicode(QStringLiteral("x"), 9999), QByteArray(""));
}

// A null output buffer asks for the needed length, and a buffer too small returns 0. The
// used-default flag is false when every character fits and true once one is replaced.
TEST(CodePage, StandInsFollowTheWindowsContract) {
  const char gbk[] = "\xD6\xD0\x41";
  EXPECT_EQ(winapi::MultiByteToWideChar(0, 0, gbk, 3, nullptr, 0), 2);
  char16_t out[4] = {};
  EXPECT_EQ(winapi::MultiByteToWideChar(0, 0, gbk, 3, out, 4), 2);
  EXPECT_EQ(out[0], u'中');
  EXPECT_EQ(out[1], u'A');
  EXPECT_EQ(winapi::MultiByteToWideChar(0, 0, gbk, 3, out, 1), 0);  // too small
  const char16_t wide[] = u"中A";
  // Two UTF-16 units need three bytes: two for the Chinese character and one for A.
  EXPECT_EQ(winapi::WideCharToMultiByte(0, 0, wide, 2, nullptr, 0, nullptr, nullptr), 3);
  char bytes[4] = {};
  bool used = false;
  EXPECT_EQ(winapi::WideCharToMultiByte(0, 0, wide, 2, bytes, 4, nullptr, &used), 3);
  EXPECT_EQ(QByteArray(bytes, 3), QByteArray(gbk, 3));
  EXPECT_FALSE(used);
  const char16_t thai[] = u"ก";
  const char def = '#';
  EXPECT_EQ(winapi::WideCharToMultiByte(0, 0, thai, 1, bytes, 4, &def, &used), 1);
  EXPECT_EQ(bytes[0], '#');
  EXPECT_TRUE(used);
  // Page 1252 converts too, while the unknown page 4242 converts nothing and returns 0.
  EXPECT_EQ(winapi::WideCharToMultiByte(1252, 0, u"é", 1, bytes, 4, nullptr, nullptr), 1);
  EXPECT_EQ(quint8(bytes[0]), 0xE9);
  EXPECT_EQ(winapi::MultiByteToWideChar(4242, 0, "a", 1, out, 4), 0);
}

namespace {
// Collects what the buffer writes, through a real compound-file stream.
QByteArray writeThroughStream(n_xls_data& data) {
  // The temporary directory lives until the return, after the stream has been read back. The file
  // is read only once stream and storage have both closed with 0.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("b.xls"));
  rt::OleStorage storage;
  EXPECT_EQ(storage.Open(file), 0);
  rt::OleStream stream;
  EXPECT_EQ(stream.Open(storage, QStringLiteral("Workbook")), 0);
  // of_write answers 1 once the whole buffer has reached the stream.
  EXPECT_EQ(data.of_write(stream), 1);
  EXPECT_EQ(stream.Close(), 0);
  EXPECT_EQ(storage.Close(), 0);
  return xlstest::workbookStream(file);
}
}  // namespace

namespace {
// Takes what the buffer writes into memory, piece by piece, and refuses after `room` bytes.
class Collect : public n_xls_output {
 public:
  // Collect installs itself as the buffer's output and restores the previous one in its
  // destructor, so it acts only within its scope.
  explicit Collect(qint64 room) : room_(room), before_(install(this)) {}
  ~Collect() override { install(before_); }
  // A piece larger than the remaining room is refused with -1 and none of it is kept. Otherwise
  // its size is recorded, so tests can see how the buffer cut its bytes.
  qint64 write(rt::OleStream&, const QByteArray& bytes) override {
    if (bytes.size() > room_) return -1;
    room_ -= bytes.size();
    sizes.push_back(bytes.size());
    all += bytes;
    return bytes.size();
  }
  QByteArray all;
  std::vector<qsizetype> sizes;

 private:
  qint64 room_;
  n_xls_output* before_;
};
}  // namespace

// A buffer of several megabytes: the pieces that waited outside memory come back first, in
// order and in the same pieces; a refusal among them is reported.
TEST(RecordBuffer, BigBuffersComeBackWholeAndInOrder) {
  QByteArray all;
  for (int i = 0; i < 3'000'000; ++i) all.append(char((i * 7) ^ (i >> 11)));
  auto fill = [&all](n_xls_data& data) {
    // The last slice holds 12 bytes, since 3,000,000 = 166,666 × 18 + 12. The output must still
    // see the buffer's own pieces, not these slices.
    for (qsizetype at = 0; at < all.size(); at += 18)
      data.of_append(all.constData() + at, qMin<qsizetype>(18, all.size() - at));
  };
  rt::OleStream none;
  {
    n_xls_data data;
    fill(data);
    EXPECT_EQ(data.of_get_size(), all.size());
    // Exactly enough room. The pieces are 4048 bytes, 742 of them since 741 × 4048 = 2,999,568,
    // and the last holds the remaining 432.
    Collect out(all.size());
    EXPECT_EQ(data.of_write(none), 1);
    EXPECT_EQ(out.all, all);
    ASSERT_EQ(out.sizes.size(), size_t((all.size() + 4047) / 4048));
    EXPECT_EQ(out.sizes.front(), 4048);
    EXPECT_EQ(out.sizes.back(), all.size() % 4048);
    // written: the buffer starts over
    QByteArray more = all.left(10);
    data.of_append(more);
    Collect again(100);
    EXPECT_EQ(data.of_write(none), 1);
    EXPECT_EQ(again.all, all.left(10));
  }
  {
    n_xls_data data;
    fill(data);
    // 247 pieces (999,856 bytes) fit before the 248th is refused. of_write then returns -1, and
    // what arrived is an unbroken prefix.
    Collect out(1'000'000);  // the disk fills up within the first megabyte
    EXPECT_EQ(data.of_write(none), -1);
    EXPECT_EQ(out.all, all.left(out.all.size()));
  }
}

TEST(RecordBuffer, PiecesKeepTheBytesInOrder) {
  QByteArray all;
  for (int i = 0; i < 10000; ++i) all.append(char(i * 7));
  {
    n_xls_data data;
    QByteArray arg = all;
    // of_append takes its argument by reference and leaves in it the bytes placed in the
    // unfinished last piece: 10,000 − 2 × 4048 = 1904.
    data.of_append(arg);
    EXPECT_EQ(arg.size(), 1904);  // the part placed last
    EXPECT_EQ(arg, all.right(1904));
    EXPECT_EQ(writeThroughStream(data), all);
  }
  {
    n_xls_data data;
    QByteArray a = all.left(4000), b = all.mid(4000, 100);
    // 48 of b's bytes fill the first piece to 4048, so b keeps only the 52 that open the next.
    data.of_append(a);
    data.of_append(b);
    EXPECT_EQ(b, all.mid(4048, 52));
    EXPECT_EQ(writeThroughStream(data), all.left(4100));
  }
  {
    n_xls_data data;
    // 2500 appends of 4 bytes rebuild the same 10,000 bytes, and the empty append adds nothing.
    for (int i = 0; i < 2500; ++i) {
      QByteArray piece = all.mid(i * 4, 4);
      data.of_append(piece);
    }
    QByteArray empty;
    data.of_append(empty);
    EXPECT_EQ(writeThroughStream(data), all);
    // A written buffer starts over.
    QByteArray more = all.left(10);
    data.of_append(more);
    EXPECT_EQ(writeThroughStream(data), all.left(10));
  }
}

TEST(RecordBuffer, LongRecordsAreCutIntoContinueRecords) {
  // record builds id 0x00FC, a little-endian length and a body of the given size.
  auto record = [](int body) {
    QByteArray r = hex("FC 00");
    r.append(char(body & 0xFF)).append(char((body >> 8) & 0xFF));
    for (int i = 0; i < body; ++i) r.append(char(i % 251));
    return r;
  };
  // With limit 8224, the first record keeps at most 8220 body bytes and each 0x003C record up to
  // 8224: 20,000 = 8220 + 8224 + 3556.
  struct Case {
    int body;
    std::vector<int> lengths;
  } cases[] = {
      {8220, {8220}}, {8221, {8220, 1}}, {16444, {8220, 8224}}, {16445, {8220, 8224, 1}}, {20000, {8220, 8224, 3556}},
  };
  for (const Case& c : cases) {
    const QByteArray in = record(c.body);
    const QByteArray out = n_xls_data::of_add_continue(in, 8224);
    auto recs = xlstest::records(out);
    ASSERT_EQ(recs.size(), c.lengths.size()) << c.body;
    QByteArray joined;
    for (size_t i = 0; i < recs.size(); ++i) {
      EXPECT_EQ(recs[i].id, i == 0 ? 0x00FC : 0x003C);
      EXPECT_EQ(recs[i].body.size(), c.lengths[i]);
      joined += recs[i].body;
    }
    // The joined bodies equal the original body, and of_framed_size predicts the output size from
    // the input size alone.
    EXPECT_EQ(joined, in.mid(4));
    EXPECT_EQ(quint32(out.size()), n_xls_data::of_framed_size(quint32(in.size()), 8224));
  }
}

TEST(HashTable, TextKeysChainGrowAndDelete) {
  // The empty key hashes to 0; "a" and "A" hash apart.
  n_cst_hash_long t;
  EXPECT_EQ(t.of_hash(QStringLiteral("")), 0u);
  EXPECT_EQ(t.of_hash(QStringLiteral("a")), 100u);
  EXPECT_EQ(t.of_hash(QStringLiteral("A")), 67u);
  EXPECT_EQ(t.of_get_capacity(), 8);
  std::vector<QString> keys{QStringLiteral("stale")};
  // of_get_keys empties the vector before filling it and returns the count.
  EXPECT_EQ(t.of_get_keys(keys), 0);
  EXPECT_TRUE(keys.empty());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(t.of_set_value(QStringLiteral("k%1").arg(i), i), 1);
  EXPECT_EQ(t.of_get_capacity(), 8);
  // The growth check runs before the lookup, so replacing a present key's value in the full table
  // still doubles the capacity to 16; the count stays 8.
  EXPECT_EQ(t.of_set_value(QStringLiteral("k0"), 100), 1);  // present key: growth test first
  EXPECT_EQ(t.of_get_capacity(), 16);
  EXPECT_EQ(t.il_field_count, 8);
  EXPECT_EQ(*t.of_get_value(QStringLiteral("k0")), 100);
  for (int i = 1; i < 8; ++i) EXPECT_EQ(*t.of_get_value(QStringLiteral("k%1").arg(i)), i);
  EXPECT_FALSE(t.of_get_value(QStringLiteral("K1")).has_value());
  EXPECT_FALSE(t.of_get_value(QStringLiteral("missing")).has_value());
  EXPECT_EQ(t.il_field_count, 8);
  // Deleting a missing key still returns 1; deleting k3 drops the count to 7.
  EXPECT_EQ(t.of_delete_key(QStringLiteral("missing")), 1);
  EXPECT_EQ(t.of_delete_key(QStringLiteral("k3")), 1);
  EXPECT_EQ(t.il_field_count, 7);
  EXPECT_FALSE(t.of_key_exists(QStringLiteral("k3")));
  EXPECT_EQ(t.of_get_keys(keys), 7);
  // A null key is never found, and every insert of it adds an entry.
  EXPECT_FALSE(t.of_key_exists(QString()));
  // Two inserts of a null key take the count from 7 to 9.
  t.of_set_value(QString(), 1);
  t.of_set_value(QString(), 2);
  EXPECT_EQ(t.il_field_count, 9);
  EXPECT_FALSE(t.of_get_value(QString()).has_value());
}

TEST(HashTable, CapacityAndMaximum) {
  // Requests round up to a power of two of at least 8: 5 gives 8, 9 gives 16, 100 gives 128.
  struct Case {
    qint32 ask, capacity;
  } cases[] = {{5, 8}, {8, 8}, {9, 16}, {16, 16}, {17, 32}, {100, 128}, {129, 256}};
  for (const Case& c : cases) {
    n_cst_hash_long t;
    EXPECT_EQ(t.of_set_capacity(c.ask), 1);
    EXPECT_EQ(t.of_get_capacity(), c.capacity) << c.ask;
  }
  n_cst_hash_long t;
  // The maximum rounds the same way, 5 to 8, so of_extend_hash returns -1; all 40 keys still
  // resolve within the 8 buckets.
  t.of_set_max_capacity(5);
  EXPECT_EQ(t.il_max_capacity, 8);
  EXPECT_EQ(t.of_extend_hash(1), -1);
  for (int i = 0; i < 40; ++i) t.of_set_value(QString::number(i), i);
  EXPECT_EQ(t.of_get_capacity(), 8);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(*t.of_get_value(QString::number(i)), i);
  t.of_set_max_capacity(-3);
  EXPECT_EQ(t.il_max_capacity, -1);
  n_cst_hash_long u;
  // A request above the maximum returns -1 and leaves the capacity unchanged.
  u.of_set_max_capacity(16);
  EXPECT_EQ(u.of_set_capacity(100), -1);
  EXPECT_EQ(u.of_get_capacity(), 8);
  EXPECT_EQ(u.of_set_capacity(16), 1);
  EXPECT_EQ(u.of_get_capacity(), 16);
}

TEST(HashTable, BlobKeysCompareByteForByte) {
  // Keys are raw bytes, so the forms with and without interleaved zero bytes hash differently, and
  // values span the full unsigned range.
  n_cst_unicode_hash_long t;
  EXPECT_EQ(t.of_hash(hex("61 62 63")), 112371u);
  EXPECT_EQ(t.of_hash(hex("61 00 62 00 63 00")), 3918397533u);
  EXPECT_EQ(t.of_hash(hex("61")), 100u);
  EXPECT_EQ(t.of_hash(hex("61 00")), 3301u);
  t.of_set_value(hex("61"), 0);
  t.of_set_value(hex("61 00"), 40000);
  t.of_set_value(hex("41"), 4294967295u);
  // An empty but non-null key is an ordinary key, while a null QByteArray is not found.
  t.of_set_value(QByteArray("", 0), 7);
  EXPECT_EQ(*t.of_get_value(hex("61")), 0u);
  EXPECT_EQ(*t.of_get_value(hex("61 00")), 40000u);
  EXPECT_EQ(*t.of_get_value(hex("41")), 4294967295u);
  EXPECT_EQ(*t.of_get_value(QByteArray("", 0)), 7u);
  EXPECT_FALSE(t.of_get_value(QByteArray()).has_value());
  for (int i = 0; i < 100; ++i) t.of_set_value(QByteArray::number(i), quint32(i));
  for (int i = 0; i < 100; ++i) EXPECT_EQ(*t.of_get_value(QByteArray::number(i)), quint32(i));
  std::vector<QByteArray> keys;
  // 104 = the four keys above plus the 100 numbers, none repeating an earlier key.
  EXPECT_EQ(t.of_get_keys(keys), 104);
}

TEST(KeyList, PositionsIndexAndSorting) {
  // Positions start at 1, and 0 answers a missing key or an empty list.
  n_associated_ulong_srv s;
  EXPECT_EQ(s.of_get_key_index(7), 0u);
  EXPECT_EQ(s.of_get_index_min_key(0), 0u);
  EXPECT_EQ(s.of_sort_keys(), 1);
  // A duplicate still gets a new position and is counted, while an absent key is refused with 0.
  EXPECT_EQ(s.of_add_key(7), 1u);
  EXPECT_EQ(s.of_add_key(3), 2u);
  EXPECT_EQ(s.of_add_key(7), 3u);
  EXPECT_EQ(s.of_add_key(std::nullopt), 0u);
  EXPECT_EQ(s.of_get_keys_count(), 3u);
  // A key gives its first position, 1 for 7, and of_get_key reads by position.
  EXPECT_EQ(s.of_get_key_index(7), 1u);
  EXPECT_EQ(s.of_find_key(3), 2u);
  EXPECT_EQ(*s.of_get_key(3), 7u);
  EXPECT_FALSE(s.of_get_key(4).has_value());
  // Bound 0 gives position 2, where 3 sits, and bound 4 gives position 3, the later 7. Bound 8
  // exceeds every key and gives 0.
  EXPECT_EQ(s.of_get_index_min_key(0), 2u);
  EXPECT_EQ(s.of_get_index_min_key(4), 3u);
  EXPECT_EQ(s.of_get_index_min_key(8), 0u);
  // Sorting is ascending and drops the duplicate 7, which moves to position 2.
  EXPECT_EQ(s.of_sort_keys(), 1);
  EXPECT_EQ(s.of_get_keys_count(), 2u);
  EXPECT_EQ(*s.of_get_key(1), 3u);
  EXPECT_EQ(*s.of_get_key(2), 7u);
  EXPECT_EQ(s.of_get_key_index(7), 2u);
  n_associated_ulong_srv u;
  // Keys are unsigned, so 4294967295 is the largest and is picked for bound 2.
  u.of_add_key(4294967295u);
  u.of_add_key(1);
  u.of_add_key(0);
  EXPECT_EQ(u.of_get_index_min_key(2), 1u);
  EXPECT_EQ(u.of_get_key_index(0), 3u);
  // Many keys: the first position is found without a scan.
  n_associated_ulong_srv big;
  // Key i × 3 sits at position i + 1, so 299,997 = 99,999 × 3 is at 100,000.
  for (quint32 i = 0; i < 100000; ++i) big.of_add_key(i * 3);
  EXPECT_EQ(big.of_get_key_index(299997), 100000u);
  EXPECT_EQ(big.of_get_key_index(299998), 0u);
  // many keys, as a sheet's rows give them, some of them twice: each keeps its first position
  n_associated_ulong_srv rows;
  // 7919 is odd, so n × 7919 mod 65536 takes every value once for n = 1 to 65536, then repeats. n
  // = 65537 gives n = 1's key, whose first position is 1. No key reaches 70,000.
  for (quint32 n = 1; n <= 70000; ++n) rows.of_add_key((n * 7919u) % 65536u);
  for (quint32 n = 1; n <= 70000; ++n)
    EXPECT_EQ(rows.of_get_key_index((n * 7919u) % 65536u), n <= 65536 ? n : n - 65536);
  EXPECT_EQ(rows.of_get_key_index(70000u), 0u);
}

TEST(SharedStrings, IndexesRecordsAndBuckets) {
  n_cst_sst t;
  // A QString and its UTF-16 bytes are one entry, so the third add returns 0 and two of three are
  // unique.
  EXPECT_EQ(t.of_add_string(QStringLiteral("abc")), 0u);
  EXPECT_EQ(t.of_add_string(hex("64 00 65 00")), 1u);
  EXPECT_EQ(t.of_add_string(hex("61 00 62 00 63 00")), 0u);
  EXPECT_EQ(t.total_in_doc(), 3u);
  EXPECT_EQ(t.total_unique(), 2u);
  // The argument shifts the bucket's absolute position. The first bucket sits 12 bytes in, so 300
  // gives 312, and building twice gives the same bytes.
  EXPECT_EQ(dump(t.of_get_sst(256)), dump(hex("FC 00 18 00 03 00 00 00 02 00 00 00 03 00 01 61 00 62 00 63 00 "
                                              "02 00 01 64 00 65 00")));
  EXPECT_EQ(dump(t.of_get_extsst()), dump(hex("FF 00 0A 00 08 00 0C 01 00 00 0C 00 00 00")));
  EXPECT_EQ(t.of_get_sst(256), t.of_get_sst(256));
  EXPECT_EQ(t.extsst_items().size(), 1u);
  t.of_get_sst(300);
  EXPECT_EQ(t.extsst_items()[0].il_absolute_pos, 312u);
  EXPECT_EQ(t.extsst_items()[0].ii_relative_pos, 12);

  n_cst_sst empty;
  // An empty table still builds both records; an empty non-null byte string becomes entry 0.
  EXPECT_EQ(dump(empty.of_get_sst(0)), dump(hex("FC 00 08 00 00 00 00 00 00 00 00 00")));
  EXPECT_EQ(dump(empty.of_get_extsst()), dump(hex("FF 00 02 00 08 00")));
  EXPECT_EQ(empty.of_add_string(QByteArray("", 0)), 0u);
  EXPECT_EQ(dump(empty.of_get_sst(0)), dump(hex("FC 00 0B 00 01 00 00 00 01 00 00 00 00 00 01")));

  // One bucket per 8 strings, rounded up: 9 need 2 and 17 need 3. EXTSST is 6 bytes plus 8 per
  // bucket.
  struct Buckets {
    int strings, buckets;
  } cases[] = {{8, 1}, {9, 2}, {16, 2}, {17, 3}};
  for (const Buckets& c : cases) {
    n_cst_sst s;
    for (int i = 0; i < c.strings; ++i) s.of_add_string(QString::number(i));
    s.of_get_sst(0);
    EXPECT_EQ(int(s.extsst_items().size()), c.buckets);
    EXPECT_EQ(s.of_get_extsst().size(), 6 + 8 * c.buckets);
  }
}

// The table grows many times over; every string keeps its number, found again after growing.
TEST(SharedStrings, StringsKeepTheirNumbersAsTheTableGrows) {
  // 7919 shares no factor with 20,000, so the first pass visits each number once. Each string
  // keeps its first index when added again in reverse.
  n_cst_sst t;
  const quint32 n = 20000;
  for (quint32 i = 0; i < n; ++i) ASSERT_EQ(t.of_add_string("s" + QString::number(i * 7919u % n)), i);
  for (quint32 i = n; i-- > 0;) ASSERT_EQ(t.of_add_string("s" + QString::number(i * 7919u % n)), i);
  EXPECT_EQ(t.total_unique(), n);
  EXPECT_EQ(t.total_in_doc(), 2 * n);
  EXPECT_EQ(t.of_add_string(QStringLiteral("new")), n);
}

namespace {
// Fills the first record up to relative position `rel` with distinct strings, then adds
// `last`; answers the records of the table.
std::vector<xlstest::Record> sstWithFiller(int rel, const QString& last, n_cst_sst& s) {
  // rel counts from the record's first header byte, so the filler fills rel − 12. Entries are
  // odd-sized, so an odd total takes three: for 8219, 4003 + 4003 + 201 = 8207.
  const int total = rel - 12;           // bytes of filler entries, each 2k + 3
  const int count = total % 2 ? 3 : 2;  // an entry is odd-sized
  for (int i = 0; i < count; ++i) {
    const int bytes = i < count - 1 ? 4003 : total - (count - 1) * 4003;
    // An entry of b bytes holds (b − 3) / 2 characters, 2000 for 4003. Each uses its own letter so
    // none merge into one entry.
    s.of_add_string(QString((bytes - 3) / 2, QChar('a' + i)));
  }
  s.of_add_string(last);
  return xlstest::records(s.of_get_sst(0));
}
}  // namespace

TEST(SharedStrings, StringsSplitAtRecordEnds) {
  {
    // 5 bytes left: the entry head and one character end the record exactly.
    n_cst_sst s;
    // Five bytes hold the 3-byte head and "x"; "y" opens the CONTINUE record after one byte 0x01.
    auto recs = sstWithFiller(8219, QStringLiteral("xy"), s);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].body.size() + 4, 8224);
    EXPECT_EQ(dump(recs[0].body.right(5)), dump(hex("02 00 01 78 00")));
    EXPECT_EQ(dump(recs[1].body), dump(hex("01 79 00")));
  }
  {
    // 3 bytes left: the whole entry moves to a CONTINUE record and opens a bucket there.
    n_cst_sst s;
    // 8217 is 8221 minus the 4-byte header.
    auto recs = sstWithFiller(8221, QStringLiteral("xy"), s);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].body.size(), 8217);
    EXPECT_EQ(dump(recs[1].body), dump(hex("02 00 01 78 00 79 00")));
  }
  {
    // A string of 300 characters at 8000: 110 characters stay, the CONTINUE takes the rest.
    n_cst_sst s;
    // At 8000, 224 bytes remain: the head takes 3, 110 characters take 220 and one byte stays
    // empty. The body is 8000 + 223 − 4 = 8219, and the CONTINUE holds 1 + 190 × 2 = 381.
    auto recs = sstWithFiller(8000, QString(300, QChar('z')), s);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].body.size(), 8219);
    EXPECT_EQ(recs[1].body.size(), 381);
    EXPECT_EQ(quint8(recs[1].body[0]), 0x01);
  }
  {
    // A string longer than one CONTINUE record goes on over as many as it needs.
    n_cst_sst s;
    s.of_add_string(QString(10000, QChar('q')));
    s.of_add_string(QStringLiteral("after"));
    auto recs = xlstest::records(s.of_get_sst(0));
    ASSERT_EQ(recs.size(), 3u);
    // The first body opens with 8 bytes before the entries, then this string's 3-byte head; each
    // later record opens with 0x01.
    QByteArray chars = recs[0].body.mid(8 + 3);
    for (size_t i = 1; i < recs.size(); ++i) {
      EXPECT_LE(recs[i].body.size() + 4, 8224);
      EXPECT_EQ(quint8(recs[i].body[0]), 0x01);
      chars += recs[i].body.mid(1);
    }
    QByteArray q;
    for (int i = 0; i < 10000; ++i) q.append("q\0", 2);
    EXPECT_EQ(chars.left(20000), q);
    EXPECT_TRUE(chars.endsWith(hex("05 00 01 61 00 66 00 74 00 65 00 72 00")));
  }
  {
    // A surrogate pair is never cut in two: where its second half would open the CONTINUE
    // record, both halves go there; 5 bytes left then take only the entry head.
    const QString pair = QString::fromUtf8("𠀀");  // D840 DC00
    // With 109 'z', the pair's first half would take the last two bytes, so the pair moves on and
    // 218 stay. With 110, 220 bytes fill the space exactly. At 8217, seven bytes hold the head and
    // the whole pair.
    struct Case {
      int rel;
      QString last;
      int firstBytesOfLast;  // character bytes of `last` in the first record
    } cases[] = {{8000, QString(109, QChar('z')) + pair + QStringLiteral("end"), 218},
                 {8000, QString(110, QChar('z')) + pair + QStringLiteral("end"), 220},
                 {8219, pair + QStringLiteral("e"), -1},
                 {8217, pair + QStringLiteral("e"), 4}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.rel);
      n_cst_sst s;
      auto recs = sstWithFiller(c.rel, c.last, s);
      ASSERT_EQ(recs.size(), 2u);
      // want holds last's UTF-16 units byte for byte.
      const QByteArray want = QByteArray(reinterpret_cast<const char*>(c.last.utf16()), c.last.size() * 2);
      QByteArray got;
      if (c.firstBytesOfLast < 0) {
        // the whole entry moved on
        EXPECT_EQ(dump(recs[1].body.left(3)), dump(hex("03 00 01")));
        got = recs[1].body.mid(3);
      } else {
        got = recs[0].body.right(c.firstBytesOfLast);
        EXPECT_EQ(quint8(recs[1].body[0]), 0x01);
        got += recs[1].body.mid(1);
      }
      EXPECT_EQ(dump(got), dump(want));
      // no piece ends in the first half of a pair
      if (c.firstBytesOfLast > 0) {
        // The first record's last two bytes are read as a little-endian unit.
        const quint16 lastUnit = quint8(recs[0].body.back()) << 8 | quint8(recs[0].body[recs[0].body.size() - 2]);
        EXPECT_FALSE(QChar::isHighSurrogate(lastUnit));
      }
    }
  }
}

TEST(CompoundFile, StorageAndStreamReportMisuse) {
  // The old bytes do not stop Open, and the stream read back holds only what was written.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("c.xls"));
  {
    QFile old(file);
    old.open(QIODevice::WriteOnly);
    old.write("not a compound file");
  }
  rt::OleStorage storage;
  rt::OleStream unopened;
  // An unopened stream refuses writes with -1 and cannot open in an unopened storage; opening an
  // open storage again is refused.
  EXPECT_EQ(unopened.Write("x", 1), -1);
  EXPECT_LT(unopened.Open(storage, QStringLiteral("Workbook")), 0);  // storage not open
  ASSERT_EQ(storage.Open(file), 0);
  EXPECT_LT(storage.Open(file), 0);  // already open
  rt::OleStream stream;
  ASSERT_EQ(stream.Open(storage, QStringLiteral("Workbook")), 0);
  EXPECT_EQ(stream.Write(QByteArray("abc")), 3);
  EXPECT_EQ(stream.Close(), 0);
  // A closed stream refuses writes, while closing the storage twice returns 0 both times.
  EXPECT_EQ(stream.Write("d", 1), -1);
  EXPECT_EQ(storage.Close(), 0);
  EXPECT_EQ(storage.Close(), 0);
  EXPECT_EQ(xlstest::workbookStream(file), QByteArray("abc"));
  rt::OleStorage nowhere;
  // A path in a missing directory fails and leaves errorText filled.
  EXPECT_LT(nowhere.Open(dir.filePath(QStringLiteral("no/such/dir.xls"))), 0);
  EXPECT_FALSE(nowhere.errorText().isEmpty());
}
