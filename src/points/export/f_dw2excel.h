#pragma once
// The way into the export: a list window hands its DataWindow control to f_dw2excel, which
// asks for the file, writes the DataWindow into it and offers to open it.
#include <QString>
#include <memory>

#include "points/export/n_dwr_service_parm.h"

namespace rt::dw {
class DataWindow;
}

#include "rt/notice.h"

void f_dw2excel(rt::dw::DataWindow* adw_data);
// Shows one message of the writer or of the export in a box; the export hands each one here
// the moment it arises.
void uf_show_export_message(const rt::Notice& am_message);
// Writes the DataWindow with the default options: 1 written, anything else failed. An existing
// file of that name is replaced only by the complete new file.
int uf_dw_as_excel(rt::dw::DataWindow* adw_dw, const QString& as_filename);
// The same with the caller's options; a null record is created with the defaults and handed
// back. A run that fails (other than by the operator's cancel) leaves no file behind.
int uf_dw_as_excel_parm(rt::dw::DataWindow* adw_dw, const QString& as_filename,
                        std::shared_ptr<n_dwr_service_parm>& anvo_parm);
