/*
 * Collects the workbook-level BIFF records in invo_data and registers formats by key, so that
 * equal formats share one XF. Writes everything through an OLE storage opened on a hidden
 * temporary file, which takes the target's name only once the whole file is written.
 * of_open_storage must succeed before of_write_ole_file. That call writes invo_data and then each
 * sheet's data, in adoption order, into one stream. of_abandon, also run by the destructor,
 * discards a temporary file that was opened but never written.
 */
#include "points/xls/n_xls_workbook.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QHash>

#include "rt/ole/olestorage.h"
#include "rt/ole/olestream.h"
#include "platform/winapi/codepage.h"

namespace {

// 56 entries of three values each. of_set_palette_xl97 copies them into ii_palette with a fourth
// value of 0, and of_store_palette writes each value as one byte.
const std::array<std::array<qint16, 3>, 56> kDefaultPalette = {{
    {0, 0, 0},       {255, 255, 255}, {255, 0, 0},     {0, 255, 0},     {0, 0, 255},     {255, 255, 0},
    {255, 0, 255},   {0, 255, 255},   {128, 0, 0},     {0, 128, 0},     {0, 0, 128},     {128, 128, 0},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {153, 153, 255}, {153, 51, 102},
    {255, 255, 204}, {204, 255, 255}, {102, 0, 102},   {255, 128, 128}, {0, 102, 204},   {204, 204, 255},
    {0, 0, 128},     {255, 0, 255},   {255, 255, 0},   {0, 255, 255},   {128, 0, 128},   {128, 0, 0},
    {0, 128, 128},   {0, 0, 255},     {0, 204, 255},   {204, 255, 255}, {204, 255, 204}, {255, 255, 153},
    {153, 204, 255}, {255, 153, 204}, {204, 153, 255}, {255, 204, 153}, {51, 102, 255},  {51, 204, 204},
    {153, 204, 0},   {255, 204, 0},   {255, 153, 0},   {255, 102, 0},   {102, 102, 153}, {150, 150, 150},
    {0, 51, 102},    {51, 153, 102},  {0, 51, 0},      {51, 51, 0},     {153, 51, 0},    {153, 51, 102},
    {51, 51, 153},   {51, 51, 51},
}};

}  // namespace

n_xls_workbook::n_xls_workbook()
    : invo_xfs(std::make_unique<n_cst_hash_long>()), invo_sub(std::make_unique<n_xls_subroutines_v97>()) {}

namespace {
std::filesystem::path native(const QString& path) {
  // Uses Qt's file-name encoding, so std::filesystem gets the same bytes QFile uses.
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

void remove_file(const QString& path) {
  std::error_code ec;
  // Removes only a regular file; errors are ignored, and an empty path does nothing.
  if (!path.isEmpty() && std::filesystem::is_regular_file(native(path), ec)) std::filesystem::remove(native(path), ec);
}

// A name in the file's folder that no file has yet.
QString temporary_name(const QString& as_filename) {
  const QFileInfo target(as_filename);
  for (;;) {
    // A hidden name in the target's folder, e.g. ".book.xls.00c0ffee.tmp"; being in the same
    // folder keeps the final rename on one file system.
    const QString name = target.dir().filePath(QStringLiteral(".%1.%2.tmp")
                                                   .arg(target.fileName())
                                                   .arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0')));
    if (!QFileInfo::exists(name)) return name;
  }
}
}  // namespace

bool n_xls_workbook::of_read_only(const QString& as_filename) {
  struct stat st {};
  // A path that is missing or is not a regular file counts as writable, so a new file may be
  // created.
  if (as_filename.isEmpty() || ::stat(QFile::encodeName(as_filename).constData(), &st) != 0 || !S_ISREG(st.st_mode))
    return false;
  // Checks owner, then group (effective or supplementary), then others; only the write bit of the
  // first class that applies decides.
  if (st.st_uid == geteuid()) return (st.st_mode & S_IWUSR) == 0;
  bool in_group = st.st_gid == getegid();
  if (!in_group) {
    std::vector<gid_t> groups(size_t(std::max(0, getgroups(0, nullptr))));
    const int n = getgroups(int(groups.size()), groups.data());
    for (int i = 0; i < n && !in_group; ++i) in_group = groups[size_t(i)] == st.st_gid;
  }
  return (st.st_mode & (in_group ? S_IWGRP : S_IWOTH)) == 0;
}

n_xls_workbook::~n_xls_workbook() {
  // A file opened but never written is not left behind looking complete.
  of_abandon();
}

void n_xls_workbook::of_abandon() {
  // Only an open storage is abandoned. The temporary file goes, the target file is untouched, and
  // the result is recorded as a failed write.
  if (istg_doc && istg_doc->isOpen()) {
    istg_doc->Close();
    remove_file(is_tempname);
    ib_written = true;
    ii_write_result = -1;
  }
}

qint32 n_xls_workbook::of_reg_format(n_xls_format* anvo_format) {
  // A format that was registered itself keeps its number, even if its attributes change
  // afterwards.
  if (anvo_format->ii_xf_index > 0) return anvo_format->ii_xf_index;
  // a twin of a registered format answers from what it found last while its key is the same
  if (auto v = anvo_format->of_twin_xf()) return *v;
  const QString key = anvo_format->of_get_format_key();
  // If an equal key is already registered, this format shares that XF and is not added to
  // invo_formats, so no second XF record is written for it.
  if (auto v = invo_xfs->of_get_value(key)) {
    anvo_format->of_set_twin_xf(*v);
    return *v;
  }
  // Each new key gets the next number and is appended to invo_formats, the list of_store_all_xfs
  // writes in order.
  ++ii_xf_index;
  ++il_formatindex;
  invo_formats.push_back(anvo_format);
  invo_xfs->of_set_value(key, ii_xf_index);
  anvo_format->ii_xf_index = qint16(ii_xf_index);
  return ii_xf_index;
}

qint32 n_xls_workbook::of_get_xf(n_xls_format* anvo_format) {
  // Looks up without registering. An unknown key falls back to 15, the position just past the
  // fifteen style XFs that of_store_all_xfs writes first.
  if (anvo_format->ii_xf_index >= 1) return anvo_format->ii_xf_index;
  if (auto v = invo_xfs->of_get_value(anvo_format->of_get_format_key())) return *v;
  return 15;
}

int n_xls_workbook::of_append(const QByteArray& ablb_data) {
  // A record longer than iui_limit is split by of_add_continue before it is counted, so
  // il_datasize holds the split size.
  QByteArray rec = ablb_data.size() > iui_limit ? n_xls_data::of_add_continue(ablb_data, iui_limit) : ablb_data;
  il_datasize += quint32(rec.size());
  invo_data.of_append(rec);
  return 1;
}

int n_xls_workbook::of_append(const QByteArray& ablb_header, const QByteArray& ablb_data) {
  return of_append(ablb_header + ablb_data);
}

int n_xls_workbook::of_append(const QByteArray& ablb_header, const QByteArray& ablb_data,
                              const QByteArray& ablb_add_data) {
  return of_append(ablb_header + ablb_data + ablb_add_data);
}

// For records the caller has already framed: they are appended whole, with no limit check.
void n_xls_workbook::of_append_framed(const QByteArray& records) {
  il_datasize += quint32(records.size());
  QByteArray copy = records;
  invo_data.of_append(copy);
}

int n_xls_workbook::of_open_storage(const QString& as_filename) {
  // The storage object is dropped on each refusal, so istg_doc is null after a failed open.
  istg_doc = std::make_unique<rt::OleStorage>();
  // A folder that does not exist, a folder in place of the file and a read-only file are
  // refused.
  const QFileInfo target(as_filename);
  if (as_filename.isEmpty() || !target.dir().exists() || target.isDir() || of_read_only(as_filename)) {
    istg_doc.reset();
    return -1;
  }
  const QString temp = temporary_name(as_filename);
  // The storage is opened on the temporary name; the target keeps its old content until the rename
  // in of_write_ole_file.
  int rc = istg_doc->Open(temp);
  if (rc < 0) {
    istg_doc.reset();
    return -1;
  }
  is_filename = as_filename;
  is_tempname = temp;
  ib_replaces = target.exists();
  return rc;
}

int n_xls_workbook::of_write_ole_file(const QString& as_streamname) {
  int ok = 1;
  {
    rt::OleStream stream;
    if (stream.Open(*istg_doc, as_streamname) < 0) {
      ok = -1;
    } else {
      if (invo_data.of_write(stream) != 1) ok = -1;
      // Sheets follow invo_data in adoption order. After the first failure the remaining sheets
      // are skipped, but the stream and the storage are still closed.
      for (n_xls_worksheet* sheet : invo_worksheets)
        if (ok == 1 && sheet->of_write_data(stream) != 1) ok = -1;
      if (stream.Close() != 0) ok = -1;
    }
  }
  if (istg_doc->Close() != 0) ok = -1;
  if (ok == 1) {
    // the complete file takes the name in one step; the earlier file goes only now
    std::error_code ec;
    // The replacement keeps the old file's permissions, and the rename then puts it in the
    // target's place in one step.
    if (QFileInfo::exists(is_filename)) QFile::setPermissions(is_tempname, QFile::permissions(is_filename));
    std::filesystem::rename(native(is_tempname), native(is_filename), ec);
    if (ec) ok = -1;
  }
  // On any failure the temporary file is removed and the target keeps its earlier content.
  if (ok != 1) remove_file(is_tempname);
  ib_written = true;
  ii_write_result = ok;
  return ok;
}

int n_xls_workbook::of_store_window1() {
  QByteArray h, d;
  // Nine 2-byte fields make 18 bytes. The sixth to eighth fields carry the active sheet, the first
  // sheet and the selected-sheet count.
  biff::put_header(h, 0x003D, 18);
  biff::put_v(d, 0);
  biff::put_v(d, 0);
  biff::put_v(d, 9660);
  biff::put_v(d, 5490);
  biff::put_v(d, 0x0038);
  biff::put_v(d, quint32(ii_activesheet));
  biff::put_v(d, quint32(ii_firstsheet));
  biff::put_v(d, quint32(ii_selected));
  biff::put_v(d, 600);
  of_append(h, d);
  return 1;
}

int n_xls_workbook::of_store_1904() {
  QByteArray h, d;
  biff::put_header(h, 0x0022, 2);
  biff::put_v(d, ib_1904 ? 1 : 0);
  return of_append(h, d);
}

int n_xls_workbook::of_store_eof() {
  QByteArray b;
  biff::put_header(b, 0x000A, 0);
  of_append(b);
  return 1;
}

int n_xls_workbook::of_store_all_styles() { return of_store_style(); }

int n_xls_workbook::of_store_style() {
  QByteArray h, d;
  biff::put_header(h, 0x0293, 4);
  biff::put_v(d, 0x8000);
  biff::put_C(d, 0);
  biff::put_C(d, 0xFF);
  of_append(h, d);
  return 0;
}

int n_xls_workbook::of_store_externcount(quint16 ai_cxals) {
  QByteArray h, d;
  biff::put_header(h, 0x0016, 2);
  biff::put_v(d, ai_cxals);
  of_append(h, d);
  return 1;
}

int n_xls_workbook::of_store_names() {
  // Two passes: first the print areas of every sheet (passing 6), then all titles (passing 7). p
  // is the 0-based sheet position, while ii_index is 1-based.
  for (qint32 p = 0; p < il_worksheetindex; ++p) {
    n_xls_worksheet* w = invo_worksheets[size_t(p)];
    if (w->ii_print_rowmin)
      of_store_name_short(quint16(p), 6, *w->ii_print_rowmin, w->ii_print_rowmax.value_or(0),
                          w->ii_print_colmin.value_or(0), w->ii_print_colmax.value_or(0));
  }
  for (qint32 p = 0; p < il_worksheetindex; ++p) {
    n_xls_worksheet* w = invo_worksheets[size_t(p)];
    // With title rows and columns both set, the long form is used. With rows only, the columns run
    // 0-255; with columns only, the rows run 0 to iui_last_row. A missing maximum counts as 0.
    if (w->ii_title_rowmin && w->ii_title_colmin)
      of_store_name_long(quint16(p), 7, *w->ii_title_rowmin, w->ii_title_rowmax.value_or(0),
                         quint16(*w->ii_title_colmin), quint16(w->ii_title_colmax.value_or(0)));
    else if (w->ii_title_rowmin)
      of_store_name_short(quint16(p), 7, *w->ii_title_rowmin, w->ii_title_rowmax.value_or(0), 0, 255);
    else if (w->ii_title_colmin)
      of_store_name_short(quint16(p), 7, 0, iui_last_row, *w->ii_title_colmin, w->ii_title_colmax.value_or(0));
  }
  return 1;
}

void n_xls_workbook::of_set_message_sink(n_xls_message_sink sink) {
  // The subroutine object gets a copy first, so packing errors reach the same sink; the workbook's
  // own copy is then moved in.
  invo_sub->is_sink = sink;
  is_sink = std::move(sink);
}

void n_xls_workbook::of_tell(const QString& title, const QString& text, rt::Icon icon) const {
  n_xls_tell(is_sink, title, text, icon);
}

void n_xls_workbook::of_close_worksheets() {
  // With no sheet, one is added first. With active sheet 0, the first sheet is marked selected
  // before the count.
  if (il_worksheetindex == 0) of_add_worksheet();
  if (ii_activesheet == 0 && !invo_worksheets.empty()) invo_worksheets.front()->ib_selected = true;
  for (n_xls_worksheet* w : invo_worksheets) {
    if (w->ib_selected) ++ii_selected;
    w->of_close();
  }
}

n_xls_worksheet* n_xls_workbook::of_adopt_worksheet(std::unique_ptr<n_xls_worksheet> anvo_sheet,
                                                    const QString& as_worksheetname) {
  // The workbook owns the sheet through io_sheets and keeps the raw pointer in invo_worksheets,
  // both in adoption order. ii_index is 1-based, e.g. the third sheet gets 3.
  n_xls_worksheet* w = anvo_sheet.get();
  w->invo_workbook = this;
  w->is_worksheetname = as_worksheetname;
  ++il_worksheetindex;
  w->ii_index = quint16(il_worksheetindex);
  invo_worksheets.push_back(w);
  io_sheets.push_back(std::move(anvo_sheet));
  return w;
}

void n_xls_workbook::of_set_sheet_offsets(quint32 al_offset) {
  // Each offset is the start plus the sizes of the sheets before it; e.g. a start of 1000 with
  // sizes 300 and 200 gives 1000, 1300 and 1500.
  for (n_xls_worksheet* w : invo_worksheets) {
    w->il_offset = al_offset;
    al_offset += w->il_datasize;
  }
}

bool n_xls_workbook::of_is_number(const QString& as_str) const {
  // Only ASCII digits pass after trimming: " 42 " passes; "-1", "4.2" and an all-blank text do
  // not.
  const QString s = as_str.trimmed();
  if (s.size() < 1) return false;
  for (QChar c : s)
    if (c < QChar('0') || c > QChar('9')) return false;
  return true;
}

bool n_xls_workbook::of_is_zero_started_number(const QString& as_str) const {
  const QString s = as_str.trimmed();
  // Needs a leading 0 followed by at least one more digit: "007" passes; "0" and "0x1" do not.
  if (s.isEmpty() || s.at(0) != QChar('0')) return false;
  if (s.size() < 2) return false;
  for (qsizetype i = 1; i < s.size(); ++i)
    if (s.at(i) < QChar('0') || s.at(i) > QChar('9')) return false;
  return true;
}

int n_xls_workbook::of_set_palette_xl97() {
  for (size_t n = 0; n < 56; ++n)
    ii_palette[n] = {kDefaultPalette[n][0], kDefaultPalette[n][1], kDefaultPalette[n][2], 0};
  return 1;
}

int n_xls_workbook::of_store_palette() {
  QByteArray h, d;
  biff::put_header(h, 0x0092, 226);
  // The count 56 is put after the header, so the body is 2 + 56 × 4 = 226 bytes.
  biff::put_v(h, 56);
  for (const auto& c : ii_palette)
    for (qint16 v : c) biff::put_C(d, quint32(v));
  of_append(h, d);
  return 1;
}

int n_xls_workbook::of_store_all_fonts() {
  n_xls_format* deflt = of_default_format();
  const QByteArray def = of_font_record(*deflt);
  // The default font is written five times first, and formats with its key get font index 0.
  for (int i = 0; i < 5; ++i) of_append(def);
  std::vector<QString> keys{deflt->of_get_font_key()};
  QHash<QString, qsizetype> position{{keys.front(), 1}};
  for (n_xls_format* fmt : invo_formats) {
    const QString key = fmt->of_get_font_key();
    // Position 0 means the key is unseen: it is appended and its FONT record written. E.g. the
    // first new key gets position 2 and font index 6, and later formats with that key reuse it.
    qsizetype pos = position.value(key, 0);
    if (pos == 0) {
      keys.push_back(key);
      pos = qsizetype(keys.size());
      position.insert(key, pos);
      of_append(of_font_record(*fmt));
    }
    fmt->ii_font_index = pos == 1 ? 0 : quint16(pos + 4);
  }
  return 1;
}

int n_xls_workbook::of_store_all_xfs() {
  const QByteArray style = of_xf_record(*of_default_format(), QStringLiteral("style"));
  // Fifteen copies of the default's style XF, then one cell XF per registered format, in
  // registration order.
  for (int i = 0; i < 15; ++i) of_append(style);
  for (n_xls_format* f : invo_formats) of_append(of_xf_record(*f, QStringLiteral("cell")));
  return 1;
}

std::optional<QByteArray> n_xls_workbook::of_encode_text(const QString& as_text) const {
  // Empty text gives an empty, non-null array rather than a failure.
  if (as_text.isEmpty()) return QByteArray("", 0);
  const auto* wide = reinterpret_cast<const char16_t*>(as_text.utf16());
  const int units = int(as_text.size());
  // The first call only measures. The second fails the whole text when any character has no form
  // in iui_codepage or when the length differs.
  const int n = winapi::WideCharToMultiByte(iui_codepage, 0, wide, units, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::nullopt;
  QByteArray out(n, Qt::Uninitialized);
  bool lost = false;
  if (winapi::WideCharToMultiByte(iui_codepage, 0, wide, units, out.data(), n, nullptr, &lost) != n || lost)
    return std::nullopt;
  return out;
}

QString n_xls_workbook::of_fit_codepage(const QString& as_text) const {
  QString out;
  out.reserve(as_text.size());
  for (qsizetype i = 0; i < as_text.size(); ++i) {
    // A surrogate pair is tested as one character, so e.g. an emoji outside the code page becomes
    // one "?" rather than two.
    const qsizetype n =
        as_text[i].isHighSurrogate() && i + 1 < as_text.size() && as_text[i + 1].isLowSurrogate() ? 2 : 1;
    const QString ch = as_text.mid(i, n);
    out += of_encode_text(ch) ? ch : QStringLiteral("?");
    i += n - 1;
  }
  return out;
}

long n_xls_workbook::of_cells_shortened() const {
  long n = 0;
  for (const n_xls_worksheet* w : invo_worksheets) n += w->il_cells_shortened;
  return n;
}

std::pair<n_xls_format*, n_xls_format*> n_xls_workbook::of_add_default_formats() {
  // The plain default is registered before the blue, underlined link format, so the plain one gets
  // the lower XF number when both are new.
  n_xls_format* cell = of_add_format();
  of_reg_format(cell);
  n_xls_format* link = of_add_format();
  link->of_set_color(QStringLiteral("blue"));
  link->of_set_underline(1);
  of_reg_format(link);
  return {cell, link};
}
