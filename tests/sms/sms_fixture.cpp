#include "sms/sms_fixture.h"

#include "rt/profile.h"
#include "varnel/app/globals.h"

namespace smstest {

QString SmsTest::ini(const QString& key) { return rt::ProfileString(ini_file, "SMS Setup", key, "<none>"); }

}  // namespace smstest
