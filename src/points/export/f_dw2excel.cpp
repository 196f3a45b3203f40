#include "points/export/f_dw2excel.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/winapi/winapi.h"
#include "points/export/n_dwr_service.h"
#include "points/xls/n_xls_workbook.h"
#include "points/xls/n_xls_workbook_v5.h"
#include "points/xls/n_xls_workbook_v97.h"
#include "rt/dbcopy.h"
#include "rt/dw/view.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "varnel/app/globals.h"

namespace {
// The file name the dialog offers: the title of the list's window without its decoration
// and without characters a file name cannot hold; the DataWindow's name when there is none.
QString suggested_name(rt::dw::DataWindow* adw_data) {
  QString title;
  if (!adw_data) return title;
  if (auto* control = dynamic_cast<rt::dw::DataWindowControl*>(adw_data)) title = control->window()->windowTitle();
  title.remove(QRegularExpression(QStringLiteral("[:/\\\\*?\"<>|]")));
  title = title.simplified();
  if (title.isEmpty() && adw_data->definition()) title = adw_data->definition()->name;
  return title.isEmpty() ? QString() : title + QStringLiteral(".XLS");
}
}  // namespace

void f_dw2excel(rt::dw::DataWindow* adw_data) {
  const rt::FileDialogResult fd = rt::ui().saveFileName(
      QStringLiteral("Select File"), QStringLiteral("C:\\My Documents\\") + suggested_name(adw_data),
      QStringLiteral("XLS"), QStringLiteral("XLS Files (*.XLS),*.XLS"));
  winapi::SetCurrentDirectoryA(current_dir);
  if (fd.rc != 1) return;
  const QString ls_path = fd.path;
  const QString ls_file = fd.name.isEmpty() ? QFileInfo(fd.path).fileName() : fd.name;
  // the station's database is never written over
  if (rt::sqlca().isConnected() && rt::isDatabaseFile(rt::sqlca().databasePath(), ls_path)) {
    rt::MessageBox(QStringLiteral("提示"),
                   QStringLiteral("文件 ") + ls_file + QStringLiteral(" 是系统的数据库文件,不能覆盖!"),
                   rt::Icon::Exclamation, rt::Buttons::OK);
    return;
  }
  // a read-only file stays as it is, whoever runs the program
  if (n_xls_workbook::of_read_only(ls_path)) {
    rt::MessageBox(QStringLiteral("提示"), QStringLiteral("文件 ") + ls_file + QStringLiteral(" 是只读文件,不能覆盖!"),
                   rt::Icon::Exclamation, rt::Buttons::OK);
    return;
  }
  // an existing file is replaced only once the new one is complete (the writer's part)
  if (QFileInfo::exists(ls_path) &&
      rt::MessageBox(QStringLiteral("提示"), QStringLiteral("文件 ") + ls_file + QStringLiteral(" 已经存在,是否继续?"),
                     rt::Icon::Question, rt::Buttons::YesNo) != 1)
    return;
  if (uf_dw_as_excel(adw_data, ls_path) != 1) return;
  if (rt::MessageBox(QStringLiteral("提示"),
                     QStringLiteral("\r\n报表已成功导出到< ") + ls_path +
                         QStringLiteral(" >!\r\n你是否需要现在就打开这个Excel文件?\r\n\r\n"),
                     rt::Icon::Question, rt::Buttons::YesNo, 2) != 1)
    return;
  // The spreadsheet program: the desktop's handler for the file.
  if (rt::ui().openDocument(ls_path) < 0)
    rt::MessageBox(QStringLiteral("提示"), QStringLiteral("不能运行Excel程序,请检查是否已安装Microsoft Excel软件!"),
                   rt::Icon::Information, rt::Buttons::OK);
}

void uf_show_export_message(const rt::Notice& am_message) { rt::Show(am_message); }

int uf_dw_as_excel(rt::dw::DataWindow* adw_dw, const QString& as_filename) {
  auto lnvo_parm = std::make_shared<n_dwr_service_parm>();
  return uf_dw_as_excel_parm(adw_dw, as_filename, lnvo_parm);
}

namespace {
std::unique_ptr<n_xls_workbook> create_writer(const n_dwr_service_parm& parm) {
  if (parm.is_version && *parm.is_version == QLatin1String("97")) return std::make_unique<n_xls_workbook_v97>();
  return std::make_unique<n_xls_workbook_v5>();
}
}  // namespace

int uf_dw_as_excel_parm(rt::dw::DataWindow* adw_dw, const QString& as_filename,
                        std::shared_ptr<n_dwr_service_parm>& anvo_parm) {
  int li_ret = 1;
  if (!anvo_parm) anvo_parm = std::make_shared<n_dwr_service_parm>();
  auto lnvo_dwr = std::make_unique<n_dwr_service>();
  std::unique_ptr<n_xls_workbook> lnvo_writer = create_writer(*anvo_parm);
  lnvo_dwr->of_set_message_sink(uf_show_export_message);
  lnvo_writer->of_set_message_sink(uf_show_export_message);
  li_ret = lnvo_dwr->of_create(adw_dw, lnvo_writer.get(), as_filename, anvo_parm.get());
  const bool opened = li_ret == 1;
  if (li_ret == 1) li_ret = lnvo_dwr->of_process();
  if ((li_ret == 1 && lnvo_dwr->of_close() != 1) || lnvo_dwr->ii_close_result == -1) {
    // also after a cancel, whose rows were to be kept
    rt::MessageBox(QStringLiteral("错误"),
                   QStringLiteral("文件 ") + as_filename + QStringLiteral(" 写入失败,导出没有完成!"),
                   rt::Icon::StopSign, rt::Buttons::OK);
    li_ret = -1;  // the writer removed its partial file; an earlier file stays
  } else if (li_ret != 1 && opened && !lnvo_dwr->ib_cancel) {
    // A failed run leaves no partial file; a cancelled one keeps the rows written so far.
    lnvo_writer->of_abandon();
  }
  if (li_ret == 1) {
    // Texts the file version could not hold whole, told once for the whole export.
    if (const long shortened = lnvo_writer->of_cells_shortened(); shortened > 0)
      rt::MessageBox(QStringLiteral("提示"), lnvo_writer->of_shortened_text(shortened), rt::Icon::Information,
                     rt::Buttons::OK);
  }
  lnvo_writer.reset();
  lnvo_dwr.reset();
  return li_ret;
}
