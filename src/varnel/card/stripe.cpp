#include <QRegularExpression>

#include "rt/profile.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/card/card.h"

using rt::Len;
using rt::Mid;
using rt::Trim;

bool is_stripe(const QString& text) {
  static const QRegularExpression shape(QStringLiteral("^;[0-9]{10}00[0-9]{6}=[0-9]{16}\\?$"));
  return shape.match(text).hasMatch();
}

QString card_mac(const QString& four) {
  const short x = (short)rt::Integer(four);
  const int v = (int)x * (int)x + card_mac_addend;
  return rt::Right(QString::number(v), 2);
}

QString creat_cardno(const QString& in_cardno) {
  const QString shop = Trim(rt::ProfileString(ini_file, "CARD", "SHOP_CODE", ""));
  const QString batch = Trim(rt::ProfileString(ini_file, "CARD", "BATCH_NO", ""));
  const QString valDate = Trim(rt::ProfileString(ini_file, "CARD", "VAL_DATE", ""));
  const QString mac = card_mac(Mid(in_cardno, 3, 4));
  QString out = ";" + shop + batch + "00" + in_cardno + "=" + valDate + shop + batch + mac + "?";
  // Each field must have its width: a stripe of the right total length with shifted
  // fields would be written and then refused at every swipe.
  const bool fieldsFit =
      Len(shop) == 7 && Len(batch) == 3 && Len(valDate) == 4 && Len(in_cardno) == 6 && is_stripe(out);
  if (Len(Trim(out)) != 37 || !fieldsFit) {
    out = "FFFFFF";
    rt::MessageBox("错误!", "生成磁条信息时出错!请仔细检查系统配置文件", rt::Icon::StopSign);
  }
  return out;
}

short check_card(const QString& in_cardno) {
  // The fields are taken by position from the text as read, so a text with blanks in
  // front is refused rather than read with shifted fields (a wrong card number). Blanks
  // after it are what is left of the reader's buffer.
  QString text = in_cardno;
  while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
  if (!is_stripe(text)) {
    rt::MessageBox("错误!", "划卡、划卡器错误或卡号有误!", rt::Icon::StopSign);
    return -9;
  }
  const QString sp_bat_code = Mid(text, 25, 10);
  const QString shop_code = Mid(text, 2, 7);
  const QString batch_no = Mid(text, 9, 3);
  const QString org_cardno = Mid(text, 12, 8);
  const QString mac = Mid(text, 35, 2);
  const QString stored = rt::ProfileString(ini_file, "CARD", "SHOP_CODE", "");
  if (shop_code != stored) {
    rt::MessageBox("错误！", "非本公司卡，不得使用！");
    return -1;
  }
  if (shop_code + batch_no != sp_bat_code) {
    rt::MessageBox("错误！", "卡校验错！");
    return -1;
  }
  if (card_mac(Mid(org_cardno, 5, 4)) != mac) {
    rt::MessageBox("错误！", "卡校验错！");
    return -1;
  }
  return 0;
}

QString chg_cardno(const QString& in_sletext) {
  QString s = Trim(in_sletext);
  const bool opens = s.startsWith(QStringLiteral(";")) || s.startsWith(QStringLiteral("；"));
  const bool closes = s.endsWith(QStringLiteral("?")) || s.endsWith(QStringLiteral("？"));
  if (opens && closes && s.size() >= 2) s = s.mid(1, s.size() - 2);
  if (s.size() < 6) s = QString(6 - s.size(), QLatin1Char('0')) + s;
  return s;
}
