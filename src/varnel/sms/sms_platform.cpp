/*
 * Reads the SMS platform settings of an installation from the [SMS Setup] section of a settings
 * file, and builds the texts shown for contacts and missing values.
 */
#include "varnel/sms/sms_platform.h"

#include "rt/profile.h"
#include "rt/values.h"

namespace {
const char* kSection = "SMS Setup";
}

sms_platform sms_platform::read(const QString& ini) {
  sms_platform p;
  // Entries are trimmed and blank ones are dropped. For example, "a, ,b" gives the two servers "a"
  // and "b", and a missing key gives an empty list.
  for (const QString& s : rt::ProfileString(ini, kSection, "SERVER_LIST", "").split(',')) {
    const QString a = rt::Trim(s);
    if (!a.isEmpty()) p.servers << a;
  }
  p.site = rt::Trim(rt::ProfileString(ini, kSection, "WEB_URL", ""));
  p.qq = rt::Trim(rt::ProfileString(ini, kSection, "SERVICE_QQ", ""));
  p.tel = rt::Trim(rt::ProfileString(ini, kSection, "SERVICE_TEL", ""));
  return p;
}

QString sms_platform::contactsText() const {
  // When either contact is set, only the set ones are appended, each with its own label.
  if (qq.isEmpty() && tel.isEmpty()) return "短信平台客服：未设置(见toll.ini)";
  QString t = "短信平台客服";
  if (!qq.isEmpty()) t += "  QQ：" + qq;
  if (!tel.isEmpty()) t += "  电话：" + tel;
  return t;
}

QString sms_no_server_text() {
  return "请选择或输入短信服务器地址！\r\n服务器地址列表在toll.ini的[SMS "
         "Setup]中以SERVER_LIST设置，多个地址用逗号分隔。";
}

QString sms_no_site_text() { return "没有设置短信平台网址！\r\n请在toll.ini的[SMS Setup]中以WEB_URL设置。"; }
