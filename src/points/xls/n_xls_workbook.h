#pragma once
// A spreadsheet file being written, whichever file version: the interface the export uses,
// the format registry (one XF index per distinct format key), the palette, and the globals
// buffer, record framing, shared globals records and compound-file writing of the versions.
#include <QByteArray>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "points/xls/n_cst_hash_long.h"
#include "points/xls/n_xls_data.h"
#include "points/xls/n_xls_format.h"
#include "points/xls/n_xls_message.h"
#include "points/xls/n_xls_subroutines_v97.h"
#include "points/xls/n_xls_worksheet.h"

namespace rt {
class OleStorage;
}

class n_xls_workbook {
 public:
  n_xls_workbook();
  virtual ~n_xls_workbook();
  n_xls_workbook(const n_xls_workbook&) = delete;
  n_xls_workbook& operator=(const n_xls_workbook&) = delete;

  qint32 il_formatindex = 0;
  qint32 il_worksheetindex = 0;
  qint16 ii_activesheet = 0;  // zero-based
  qint16 ii_firstsheet = 0;   // zero-based
  quint16 ii_biff_version = 0x0500;
  quint16 ii_xf_index = 14;
  std::vector<n_xls_worksheet*> invo_worksheets;
  std::vector<n_xls_format*> invo_formats;
  std::unique_ptr<n_cst_hash_long> invo_xfs;
  std::unique_ptr<n_xls_subroutines_v97> invo_sub;
  QString is_sheetname = QStringLiteral("Sheet");
  qint16 ii_selected = 0;
  std::array<std::array<qint16, 4>, 56> ii_palette{};  // [entry 8..63][red, green, blue, 0]
  quint16 iui_codepage = 1252;                         // the code page the file declares for 8-bit text
  bool ib_1904 = false;

  virtual quint32 ue_add_string(const QString&) { return 1; }
  virtual quint32 ue_add_unicode(QByteArrayView) { return 1; }
  virtual n_xls_worksheet* of_add_worksheet() { return nullptr; }
  virtual n_xls_worksheet* of_add_worksheet(const QByteArray& ab_worksheetname) {
    return of_add_worksheet(invo_sub->to_text(ab_worksheetname));
  }
  virtual n_xls_worksheet* of_add_worksheet(const QString&) { return nullptr; }
  n_xls_format* of_addformat() { return of_add_format(); }
  n_xls_worksheet* of_addworksheet() { return of_add_worksheet(); }
  n_xls_worksheet* of_addworksheet(const QByteArray& ab_worksheetname) { return of_add_worksheet(ab_worksheetname); }
  n_xls_worksheet* of_addworksheet(const QString& as_worksheetname) { return of_add_worksheet(as_worksheetname); }
  // Writes and closes the file: 1 when the file on disk is complete, -1 when it could not be
  // written (the partial file is removed).
  virtual int of_close() { return 0; }
  // Gives up a file being written: nothing reaches the file name, an earlier file of that
  // name stays as it was.
  void of_abandon();
  // Whether a file of the name was there when the workbook was created: closing puts the new
  // file in its place.
  bool of_replaces_file() const { return ib_replaces; }
  // True when the file's mode does not let the user running the program write it: the write
  // bit of owner, group or others, whichever the user is to the file (the superuser too).
  static bool of_read_only(const QString& as_filename);
  virtual int of_create(const QString&) { return 0; }
  // Where the workbook and its sheets tell what they refused; the caller owns it.
  void of_set_message_sink(n_xls_message_sink sink);
  // Hands one message to the sink, when there is one.
  void of_tell(const QString& title, const QString& text, rt::Icon icon = rt::Icon::StopSign) const;
  qint32 of_get_xf(n_xls_format* anvo_format);
  qint32 of_reg_format(n_xls_format* anvo_format);
  // The default cell format and the link format (blue, underlined), made and registered first.
  std::pair<n_xls_format*, n_xls_format*> of_add_default_formats();
  virtual int of_set_codepage(quint16) { return 0; }
  virtual int of_set_custom_color(int, int, int, int) { return 0; }
  // Loads the default palette (entries 8 to 63); 1.
  virtual int of_set_palette_xl97();
  int of_set_temp_dir(const QString&) { return 0; }
  virtual n_xls_format* of_add_format() { return nullptr; }

  // Globals records that every file version writes the same way.
  int of_store_window1();
  int of_store_1904();
  int of_store_eof();
  int of_store_all_styles();
  int of_store_style();
  int of_store_palette();
  int of_store_externcount(quint16 ai_cxals);
  // NAME records of every sheet's print area, then of its print titles.
  int of_store_names();
  virtual int of_store_name_short(quint16, qint16, quint16, quint16, qint16, qint16) { return 0; }
  virtual int of_store_name_long(quint16, quint16, quint16, quint16, quint16, quint16) { return 0; }
  // FONT records: five of the default font, then one per further distinct font; sets every
  // registered format's font index (the file formats have no font index 4).
  int of_store_all_fonts();
  // Fifteen style XFs from the default format, then one cell XF per registered format.
  int of_store_all_xfs();
  bool of_is_number(const QString& as_str) const;
  bool of_is_zero_started_number(const QString& as_str) const;
  // The text in the declared code page (iui_codepage), or none when a character has no form
  // there or the code page is unknown.
  std::optional<QByteArray> of_encode_text(const QString& as_text) const;
  // The text with every character the declared code page has no form for replaced by "?".
  QString of_fit_codepage(const QString& as_text) const;
  // Cells of all sheets whose text was cut or had characters replaced.
  long of_cells_shortened() const;
  // What the export tells of so many shortened cells, in the file version's terms.
  virtual QString of_shortened_text(long al_cells) const {
    return QStringLiteral("有 %1 个单元格的文本已截短:超过255个字符的部分被截去,文件代码页不能表示的字符以 ? 代替。")
        .arg(al_cells);
  }

 protected:
  // The default format and the FONT and XF records of a format, in the file version's layout.
  virtual n_xls_format* of_default_format() const { return nullptr; }
  virtual QByteArray of_font_record(n_xls_format&) const { return QByteArray(); }
  virtual QByteArray of_xf_record(n_xls_format&, const QString&) const { return QByteArray(); }

  // Adds the first sheet when there is none, selects the first when no other is active,
  // counts the selected sheets and completes every sheet's records.
  void of_close_worksheets();
  // Takes a new sheet into the workbook under the name: the next index, then returned.
  n_xls_worksheet* of_adopt_worksheet(std::unique_ptr<n_xls_worksheet> anvo_sheet, const QString& as_worksheetname);
  // Gives every sheet its stream offset, the first at al_offset, each after the one before.
  void of_set_sheet_offsets(quint32 al_offset);

  // Appends one globals record, cut into CONTINUE records when longer than iui_limit.
  int of_append(const QByteArray& ablb_data);
  int of_append(const QByteArray& ablb_header, const QByteArray& ablb_data);
  int of_append(const QByteArray& ablb_header, const QByteArray& ablb_data, const QByteArray& ablb_add_data);
  // Appends bytes that are already framed (the shared string table's records).
  void of_append_framed(const QByteArray& records);
  // Creates the compound file, under a temporary name beside the file name: >= 0 open,
  // negative when it cannot be created.
  int of_open_storage(const QString& as_filename);
  // Writes the globals and then every sheet into the stream, closes stream and file and puts
  // the complete file in place of any earlier one. 1 when everything reached the file; -1
  // otherwise: the partial file is removed and an earlier file stays as it was.
  int of_write_ole_file(const QString& as_streamname);

  n_xls_data invo_data;
  n_xls_message_sink is_sink;
  quint32 il_datasize = 0;
  quint16 iui_limit = 8224;
  quint16 iui_last_row = 65535;  // the last row index of a sheet
  std::unique_ptr<rt::OleStorage> istg_doc;
  bool ib_fileclosed = true;
  bool ib_written = false;
  int ii_write_result = 1;  // what writing the file gave; a repeated close answers it again
  QString is_filename;
  QString is_tempname;  // where the file is written until it is complete
  bool ib_replaces = false;
  // What the workbook created and owns; callers hold plain pointers into these.
  std::vector<std::unique_ptr<n_xls_worksheet>> io_sheets;
  std::vector<std::unique_ptr<n_xls_format>> io_formats;
};
