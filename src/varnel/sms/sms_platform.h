#pragma once
// What an installation sets about its SMS platform in toll.ini [SMS Setup]: the server
// addresses offered in the server list, the platform's web page (registration and
// recharge) and its service contacts. Empty where the station has not filled them in.
#include <QString>
#include <QStringList>

struct sms_platform {
  QStringList servers;  // "SERVER_LIST", addresses separated by ","
  QString site;         // "WEB_URL"
  QString qq, tel;      // "SERVICE_QQ", "SERVICE_TEL"

  // Read from the settings file `ini`.
  static sms_platform read(const QString& ini);
  // The status-bar text of the service contacts, or the note that they are not set.
  QString contactsText() const;
};

// The messages shown when a value is missing.
QString sms_no_server_text();
QString sms_no_site_text();
