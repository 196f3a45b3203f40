#pragma once
// The earlier network backup window: sends data\tolldb.mdb to the FTP server of
// toll.ini [FTP Setup], with the bytes sent in a status line.
#include <memory>
#include <optional>

#include "platform/ftp/ftp.h"
#include "rt/controls.h"
#include "rt/window.h"

class w_ftp : public rt::Window {
  Q_OBJECT
 public:
  w_ftp();
  ~w_ftp() override;

  rt::SingleLineEdit* sle_1;
  rt::CommandButton* cb_1;
  std::unique_ptr<ftp::ClientControl> ole_1;
  bool is_con = false;
  long long lengths = 0;

  void cb_1_clicked();
  void ole_1_connected(std::optional<bool> fconnected);
  void ole_1_progress(long long bytestransfered);
  void ole_1_externalexception(const QString& description);

 private:
  bool fault_ = false;  // the control raised an exception during the current call
};
