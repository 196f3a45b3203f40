#include "varnel/sms/sms_code.h"

#include "rt/sql.h"

QString sms_code(std::int32_t in_code) {
  if (in_code > 10000) return QString::fromUtf8("网络故障！返回错误码：") + QString::number(in_code);
  // a null message reads as the empty text; a message that could not be read shows the code
  // itself, as an unknown code does
  QString v_message;
  rt::sqlca().SelectInto("select message from sms_code where code = ?", {rt::Value((long long)in_code)}, {v_message});
  if (rt::sqlca().SQLCode != 0) v_message = QString::fromUtf8("错误码:") + QString::number(in_code);
  return v_message;
}
