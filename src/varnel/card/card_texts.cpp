/*
 * Turns stored codes into display texts: card status codes "0" to "3", outcome codes 0 and 1, and
 * transaction codes 1 to 6; any other value gets a catch-all text.
 */
#include "varnel/card/card.h"

QString get_cardbz(const QString& vf_card_bz) {
  if (vf_card_bz == "0") return "正常";
  if (vf_card_bz == "1") return "冻结";
  if (vf_card_bz == "2") return "挂失";
  if (vf_card_bz == "3") return "销户";
  return "卡状态错";
}

QString chg_bz(std::optional<long long> in_bz) {
  // An empty optional equals neither 0 nor 1.
  if (in_bz == 0) return "成功";
  if (in_bz == 1) return "失败";
  return "不确定交易";
}

QString chg_tcode(std::optional<long long> in_tcode) {
  if (!in_tcode) return "其他交易";
  switch (*in_tcode) {
    case 1:
      return "使用积分";
    case 2:
      return "添加积分";
    case 3:
      return "使用积分冲正";
    case 4:
      return "添加积分冲正";
    case 5:
      return "销户";
    case 6:
      return "开户";
    default:
      return "其他交易";
  }
}
