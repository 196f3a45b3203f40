#include "support/ink.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <cmath>
#include <functional>

namespace testsupport {

// Contrast ratio of the relative luminances of two colours, from 1 for equal colours to 21 for
// black on white, (1 + 0.05) / (0 + 0.05).
double contrast(QRgb a, QRgb b) {
  auto luminance = [](QRgb c) {
    auto lin = [](int v) {
      const double x = v / 255.0;
      // Undoes the sRGB curve so that the weighted sum below is taken over linear light.
      return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {
// Empties a text that `get` reads and `set` writes; the function returned puts it back.
template <class W>
std::function<void()> emptied(W* w, QString (W::*get)() const, void (W::*set)(const QString&)) {
  const QString t = (w->*get)();
  (w->*set)(QString());
  // The widget is held by pointer, so the function must run while it still lives.
  return [w, t, set] { (w->*set)(t); };
}

// Takes the control's text away; the function returned puts it back.
std::function<void()> takeText(QWidget* c) {
  if (auto* l = qobject_cast<QLabel*>(c)) return emptied(l, &QLabel::text, &QLabel::setText);
  if (auto* b = qobject_cast<QAbstractButton*>(c)) return emptied(b, &QAbstractButton::text, &QAbstractButton::setText);
  if (auto* g = qobject_cast<QGroupBox*>(c)) return emptied(g, &QGroupBox::title, &QGroupBox::setTitle);
  if (auto* list = qobject_cast<QComboBox*>(c); list && !list->isEditable()) {
    const int i = list->currentIndex();
    // A fixed list with nothing chosen shows no text, so there is nothing to take away.
    if (i < 0) return [] {};
    const QString t = list->itemText(i);
    list->setItemText(i, QString());
    return [list, i, t] { list->setItemText(i, t); };
  }
  if (auto* e = qobject_cast<QPlainTextEdit*>(c))
    return emptied(e, &QPlainTextEdit::toPlainText, &QPlainTextEdit::setPlainText);
  if (auto* e = qobject_cast<QTextEdit*>(c)) return emptied(e, &QTextEdit::toPlainText, &QTextEdit::setPlainText);
  // an edit, or the edit inside an editable list or a date
  auto* e = qobject_cast<QLineEdit*>(c);
  // Editable lists and dates show their text in an inner line edit.
  if (!e && (qobject_cast<QComboBox*>(c) || qobject_cast<QAbstractSpinBox*>(c))) e = c->findChild<QLineEdit*>();
  if (!e) return [] {};
  const QString t = e->text(), hint = e->placeholderText();
  // Signals are blocked so that emptying and restoring the text sets off none of the form's change
  // handlers; the earlier blocking state is put back.
  const bool blocked = e->blockSignals(true);
  e->setText(QString());
  // The hint goes as well, or it would be drawn in the emptied edit and count as a change.
  e->setPlaceholderText(QString());
  e->blockSignals(blocked);
  return [e, t, hint] {
    const bool b = e->blockSignals(true);
    e->setText(t);
    e->setPlaceholderText(hint);
    e->blockSignals(b);
  };
}

QImage shot(QWidget* c) {
  // Pending repaints are applied first, so the shot shows the text as just set or removed.
  QCoreApplication::processEvents();
  QWidget* top = c->window();
  const QRect at(c->mapTo(top, QPoint(0, 0)), c->size());
  // Grabbed from the top window at the control's place, so the background behind the control is in
  // the shot; one format lets pixels be compared directly.
  return top->grab(at).toImage().convertToFormat(QImage::Format_RGB32);
}
}  // namespace

Ink inkOf(QWidget* control) {
  const QImage with = shot(control);
  const auto putBack = takeText(control);
  const QImage without = shot(control);
  putBack();
  Ink k;
  // Shots of different sizes cannot be compared pixel by pixel, so the Ink is returned as
  // constructed.
  if (with.size() != without.size()) return k;
  for (int y = 0; y < with.height(); ++y) {
    for (int x = 0; x < with.width(); ++x) {
      const QRgb a = with.pixel(x, y), b = without.pixel(x, y);
      if (a == b) continue;
      ++k.pixels;
      const double r = contrast(a, b);
      // The pair with the strongest contrast is kept as the text's colour on its ground.
      if (r > k.ratio) {
        k.ratio = r;
        k.ink = a;
        k.ground = b;
      }
    }
  }
  return k;
}

}  // namespace testsupport
