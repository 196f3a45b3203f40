#pragma once
// Conversion between text and UTF-16 little-endian bytes, through the code-page stand-ins.
#include <QByteArray>
#include <QChar>
#include <QString>

class n_cst_unicode {
 public:
  const qint16 mb_precomposed = 1;
  const qint16 mb_composite = 2;
  const qint16 mb_useglyphchars = 4;
  const qint16 wc_defaultcheck = 256;
  const qint16 wc_compositecheck = 512;
  const qint16 wc_discardns = 16;
  const qint16 wc_sepchars = 32;
  const qint16 wc_defaultchar = 64;

  // The text's UTF-16 code units as bytes, no byte-order mark, no terminator. Text is held as
  // UTF-16 already, so nothing is lost on the way (an empty text gives an empty blob).
  QByteArray of_ansi2unicode(const QString& as_value) const;
  QString of_unicode2ansi(const QByteArray& a_value, quint16 ai_codepage) const;
  QString of_unicode2ansi(const QByteArray& a_value) const;
  // The text's bytes in the system code page, decoded as code page ai_codepage.
  QByteArray of_ansi2unicode(const QString& as_value, quint32 ai_codepage) const;
  // The code units encoded in ai_codepage (characters it lacks become ac_default_char),
  // read back as text of the system code page.
  QString of_unicode2ansi(const QByteArray& a_value, quint16 ai_codepage, QChar ac_default_char) const;
};
