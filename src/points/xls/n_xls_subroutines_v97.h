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
  // UTF-16LE bytes as text, every character kept (a null blob gives a null text; an odd last
  // byte is dropped).
  QString to_text(const QByteArray& ab_value) const {
    if (ab_value.isNull()) return QString();
    QString out(ab_value.size() / 2, Qt::Uninitialized);
    const auto* b = reinterpret_cast<const unsigned char*>(ab_value.constData());
    for (qsizetype i = 0; i < out.size(); ++i) out[i] = QChar(char16_t(b[2 * i] | (b[2 * i + 1] << 8)));
    return out;
  }
  QString to_ansi(const QByteArray& ab_value, quint16 ai_codepage, QChar ac_defaultchar) const {
    return invo_uc.of_unicode2ansi(ab_value, ai_codepage, ac_defaultchar);
  }

 private:
  n_cst_unicode invo_uc;
};
