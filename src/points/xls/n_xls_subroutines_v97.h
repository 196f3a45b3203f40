#pragma once
// Packing plus conversion between text and UTF-16 bytes; every writer object holds one.
#include "points/xls/n_cst_unicode.h"
#include "points/xls/n_xls_subroutines_v5.h"

class n_xls_subroutines_v97 : public n_xls_subroutines_v5 {
 public:
  QByteArray to_unicode(const QString& as_value) const { return invo_uc.of_ansi2unicode(as_value); }
  QByteArray to_unicode(const QString& as_value, quint16 ai_codepage) const {
    return invo_uc.of_ansi2unicode(as_value, quint32(ai_codepage));
  }
  QString to_ansi(const QByteArray& ab_value, quint16 ai_codepage) const {
    return invo_uc.of_unicode2ansi(ab_value, ai_codepage);
  }
  QString to_ansi(const QByteArray& ab_value) const { return invo_uc.of_unicode2ansi(ab_value); }
  QString to_ansi(const QByteArray& ab_value, quint16 ai_codepage, QChar ac_defaultchar) const {
    return invo_uc.of_unicode2ansi(ab_value, ai_codepage, ac_defaultchar);
  }

 private:
  n_cst_unicode invo_uc;
};
