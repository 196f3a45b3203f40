#pragma once
// Network backup upload: a consistent copy of the database sent to the FTP server of
// toll.ini [FTP Setup]; a pending backup state of the business day is closed after it.
#include <memory>

#include "platform/ftp/ftp.h"
#include "rt/controls.h"
#include "rt/window.h"

class w_ezftp : public rt::Window {
  Q_OBJECT
 public:
  w_ezftp();
  ~w_ezftp() override;

  rt::StaticText* st_1;
  rt::CommandButton* cb_2;
  std::unique_ptr<ftp::TransferControl> ole_1;
  rt::GroupBox* gb_1;
  int ret = 1;

  void cb_2_clicked();
  void ole_1_externalexception(const QString& description);
};
