// mkimages LIST OUT_DIR: draws the interface images described in LIST (see the header of
// resources/image/images.txt) into OUT_DIR. Every still image holds PNG data whatever its
// suffix; Qt's image reader recognises the content, so a plain QPixmap(path) loads it.
// Animations are written as looping GIFs (QPixmap shows the first frame, QMovie plays them).
// Exits non-zero with a message when a line is malformed or an image cannot be written.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTextStream>
#include <cstdio>
#include <map>

namespace {

// All text is drawn in this family, and run stops before drawing anything when it is not
// installed.
const char* const kFamily = "Noto Sans CJK SC";

// One parsed list line: the file name, pixel size, kind, glyph name or "-", and label (emptied
// when the list gave "-"). colour fills shapes and ink draws figures and text; line keeps the
// list's line number.
struct Entry {
  int line = 0;
  QString file;
  int width = 0;
  int height = 0;
  QString kind;
  QString glyph;
  QString label;
  QColor colour;
  QColor ink;
};

// A failure: main reports it and exits non-zero.
struct Failure {
  QString message;
};
// Throwing lets any helper abort the whole run; main catches the Failure and exits with 1.
[[noreturn]] void fail(const QString& message) { throw Failure{message}; }

// ---- fonts ----

QFont font(qreal pixelSize, bool bold) {
  QFont f(QString::fromLatin1(kFamily));
  // Sizes are rounded and kept at 6 pixels or more, the same floor fittedFont stops at.
  f.setPixelSize(qMax(6, qRound(pixelSize)));
  f.setBold(bold);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

// The largest font up to `pixelSize` whose rendering of `text` fits into `box`.
QFont fittedFont(const QString& text, const QSizeF& box, qreal pixelSize, bool bold) {
  QFont f = font(pixelSize, bold);
  // Shrinks one pixel at a time and stops at 6 even if the text still overflows; the height test
  // allows two pixels of slack. Example: a 30-pixel button asks for 16.5, which rounds to 17, then
  // tries 16, 15 and so on until the label fits.
  while (f.pixelSize() > 6) {
    QFontMetricsF m(f);
    if (m.horizontalAdvance(text) <= box.width() && m.height() <= box.height() + 2) break;
    f.setPixelSize(f.pixelSize() - 1);
  }
  return f;
}

// `text` centred in `box`, with a one-pixel shadow when the ink is light.
void drawLabel(QPainter& p, const QRectF& box, const QString& text, const QFont& f, const QColor& ink,
               const QColor& shadow) {
  p.setFont(f);
  // Light ink (lightness above 160) gets a darker copy one pixel down and right, drawn first so
  // the ink lies on top.
  if (ink.lightness() > 160) {
    p.setPen(shadow);
    p.drawText(box.translated(1, 1), Qt::AlignCenter, text);
  }
  p.setPen(ink);
  p.drawText(box, Qt::AlignCenter, text);
}

// ---- glyphs: each draws into the square or rectangle r ----

void glyphDrop(QPainter& p, const QRectF& r, const QColor& colour, const QColor& ink) {
  const qreal cx = r.center().x(), w = r.width(), h = r.height();
  QPainterPath drop;
  drop.moveTo(cx, r.top());
  // The outline runs from the top point down the right side, round the base and back up the left
  // side. A short arc in the fill colour then adds a highlight on its lower left.
  drop.cubicTo(cx + w * 0.18, r.top() + h * 0.3, cx + w * 0.42, r.top() + h * 0.5, cx + w * 0.38, r.top() + h * 0.72);
  drop.cubicTo(cx + w * 0.33, r.bottom(), cx - w * 0.33, r.bottom(), cx - w * 0.38, r.top() + h * 0.72);
  drop.cubicTo(cx - w * 0.42, r.top() + h * 0.5, cx - w * 0.18, r.top() + h * 0.3, cx, r.top());
  p.fillPath(drop, ink);
  p.setPen(QPen(colour, qMax(1.0, w * 0.08), Qt::SolidLine, Qt::RoundCap));
  p.drawArc(QRectF(cx - w * 0.24, r.top() + h * 0.48, w * 0.4, h * 0.38), 180 * 16, 70 * 16);
}

void glyphFind(QPainter& p, const QRectF& r, const QColor&, const QColor& ink) {
  const qreal w = r.width();
  // The lens is sized from the width alone, so a square r is assumed. The handle runs from the
  // lens rim at its lower right to near the corner.
  const QRectF lens(r.left() + w * 0.06, r.top() + w * 0.06, w * 0.58, w * 0.58);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(ink, w * 0.11));
  p.drawEllipse(lens);
  p.setPen(QPen(ink, w * 0.17, Qt::SolidLine, Qt::RoundCap));
  const QPointF from = lens.center() + QPointF(lens.width() * 0.42, lens.height() * 0.42);
  p.drawLine(from, QPointF(r.right() - w * 0.08, r.bottom() - w * 0.08));
}

void glyphGear(QPainter& p, const QRectF& r, const QColor& ink) {
  const QPointF c = r.center();
  const qreal s = qMin(r.width(), r.height());
  QPainterPath body;
  body.addEllipse(c, s * 0.33, s * 0.33);
  // Eight teeth 45 degrees apart are united with a disc and the hole is cut out, so one fill draws
  // the gear with no seams. Sizes come from the shorter side, so the gear stays round in any
  // rectangle.
  for (int i = 0; i < 8; ++i) {
    QTransform t;
    t.translate(c.x(), c.y());
    t.rotate(i * 45.0);
    QPainterPath tooth;
    tooth.addRect(QRectF(-s * 0.09, -s * 0.5, s * 0.18, s * 0.25));
    body = body.united(t.map(tooth));
  }
  QPainterPath hole;
  hole.addEllipse(c, s * 0.13, s * 0.13);
  p.fillPath(body.subtracted(hole), ink);
}

void glyphMail(QPainter& p, const QRectF& r, const QColor& colour, const QColor& ink) {
  const QRectF env(r.left(), r.top() + r.height() * 0.17, r.width(), r.height() * 0.66);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawRoundedRect(env, r.width() * 0.06, r.width() * 0.06);
  p.setPen(QPen(colour, qMax(1.0, r.width() * 0.07), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  // The flap is a V from the two upper corners down to just past the middle of the envelope.
  p.drawPolyline(QPolygonF({env.topLeft() + QPointF(r.width() * 0.08, r.height() * 0.08),
                            QPointF(env.center().x(), env.top() + env.height() * 0.55),
                            env.topRight() + QPointF(-r.width() * 0.08, r.height() * 0.08)}));
}

void glyphChart(QPainter& p, const QRectF& r, const QColor&, const QColor& ink) {
  const qreal w = r.width(), h = r.height();
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  const qreal bar = w * 0.2;
  // Three rising bars stand on a base strip at 40, 65 and 90 percent of the height, 30 percent of
  // the width apart.
  const qreal heights[] = {0.4, 0.65, 0.9};
  for (int i = 0; i < 3; ++i) {
    const qreal x = r.left() + w * 0.08 + i * w * 0.3;
    p.drawRect(QRectF(x, r.bottom() - h * heights[i] - h * 0.08, bar, h * heights[i]));
  }
  p.drawRect(QRectF(r.left(), r.bottom() - h * 0.07, w, h * 0.07));
}

void glyphCalendar(QPainter& p, const QRectF& r, const QColor& colour, const QColor& ink) {
  // The half-pixel insets put the one-pixel outline on pixel centres. The larger top inset leaves
  // space for the two rings drawn at r's top edge.
  const QRectF page = r.adjusted(0.5, 1.5, -0.5, -0.5);
  p.setPen(QPen(ink, 1));
  p.setBrush(Qt::white);
  p.drawRect(page);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawRect(QRectF(page.left(), page.top(), page.width(), page.height() * 0.3));
  p.setBrush(ink);
  // The days are a 3 x 3 grid of small squares in the lower 70 percent of the page, each at least
  // one pixel wide and high.
  const qreal cw = page.width() / 4.0, ch = page.height() * 0.7 / 3.0;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      p.drawRect(QRectF(page.left() + cw * (col + 0.75), page.top() + page.height() * 0.3 + ch * (row + 0.3),
                        qMax(1.0, cw * 0.55), qMax(1.0, ch * 0.5)));
  p.setBrush(ink);
  p.drawRect(QRectF(page.left() + page.width() * 0.25, r.top(), 1.5, 3));
  p.drawRect(QRectF(page.right() - page.width() * 0.25 - 1.5, r.top(), 1.5, 3));
}

// A spanner lying from lower left to upper right.
void glyphTools(QPainter& p, const QRectF& r, const QColor& colour, const QColor& ink) {
  const qreal s = qMin(r.width(), r.height());
  // save and restore keep the rotated coordinates from reaching the caller's later drawing.
  p.save();
  p.translate(r.center());
  p.rotate(-45);
  QPainterPath tool;
  tool.addRoundedRect(QRectF(-s * 0.45, -s * 0.09, s * 0.7, s * 0.18), s * 0.06, s * 0.06);
  tool.addEllipse(QPointF(s * 0.28, 0), s * 0.22, s * 0.22);
  tool.setFillRule(Qt::WindingFill);
  QPainterPath jaw;
  jaw.addRect(QRectF(s * 0.3, -s * 0.08, s * 0.3, s * 0.16));
  // The handle and round head are merged, then a slot is cut from the head's far end as the jaw. A
  // groove in the fill colour runs along the handle.
  p.fillPath(tool.simplified().subtracted(jaw), ink);
  p.setPen(QPen(colour, qMax(1.0, s * 0.06)));
  p.drawLine(QPointF(-s * 0.38, 0), QPointF(-s * 0.05, 0));
  p.restore();
}

// A paint brush: handle, ferrule and bristles.
void glyphBrush(QPainter& p, const QRectF& r, const QColor& colour, const QColor& ink) {
  const qreal s = qMin(r.width(), r.height());
  p.save();
  p.translate(r.center());
  p.rotate(45);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  // In the rotated system the handle lies above the origin, the grey ferrule across it and the
  // bristles below, widening outward.
  p.drawRoundedRect(QRectF(-s * 0.08, -s * 0.52, s * 0.16, s * 0.5), s * 0.06, s * 0.06);
  p.setBrush(QColor(0x9e, 0xa7, 0xad));
  p.drawRect(QRectF(-s * 0.13, -s * 0.04, s * 0.26, s * 0.14));
  p.setBrush(colour);
  p.drawPolygon(QPolygonF({QPointF(-s * 0.13, s * 0.1), QPointF(s * 0.13, s * 0.1), QPointF(s * 0.2, s * 0.5),
                           QPointF(-s * 0.2, s * 0.5)}));
  p.restore();
}

// A panel with the figure of a person and a small gear.
void glyphUser(QPainter& p, const QRectF& r, const QColor& colour, const QColor& ink) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, colour.lighter(140));
  g.setColorAt(1, colour.darker(110));
  p.setPen(QPen(colour.darker(150), 1));
  p.setBrush(g);
  const qreal rad = qMin(r.width(), r.height()) * 0.1;
  // The panel has a vertical gradient from a lighter to a darker shade of colour, with half-pixel
  // insets for a crisp border.
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), rad, rad);
  const qreal w = r.width(), h = r.height(), cx = r.center().x();
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawEllipse(QPointF(cx, r.top() + h * 0.33), w * 0.19, w * 0.19);
  QPainterPath body;
  const QRectF shoulders(cx - w * 0.34, r.top() + h * 0.55, w * 0.68, h * 0.5);
  body.moveTo(shoulders.left(), r.top() + h * 0.82);
  body.arcTo(shoulders, 180, -180);
  body.lineTo(shoulders.right(), r.top() + h * 0.82);
  body.closeSubpath();
  p.drawPath(body);
  const qreal gs = w * 0.36;
  // The gear is 36 percent of the width, in the lower right corner, in a fixed yellow whatever the
  // entry's colours.
  glyphGear(p, QRectF(r.right() - gs - w * 0.06, r.bottom() - gs - h * 0.05, gs, gs), QColor(0xf5, 0xb8, 0x00));
}

// A round button with a question mark.
void glyphHelp(QPainter& p, const QRectF& r, const QColor& colour, const QColor& ink) {
  // Two pixels less than the shorter side keep the outline inside the image.
  const qreal s = qMin(r.width(), r.height()) - 2;
  const QRectF disc(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
  // Moving the gradient centre up and left makes the disc look lit from that side.
  QRadialGradient g(disc.center() - QPointF(s * 0.15, s * 0.2), s * 0.7);
  g.setColorAt(0, colour.lighter(150));
  g.setColorAt(1, colour.darker(120));
  p.setPen(QPen(ink, qMax(1.0, s * 0.04)));
  p.setBrush(g);
  p.drawEllipse(disc);
  drawLabel(p, disc, QStringLiteral("?"), font(s * 0.7, true), ink, colour.darker(170));
}

// `frame` 1 draws the flames of a lit cake lower and leaning, for the flicker of the animation.
void glyphCake(QPainter& p, const QRectF& r, const QColor& colour, const QColor& ink, bool lit, int frame) {
  const qreal w = r.width(), h = r.height();
  const qreal line = qMax(1.0, w / 32.0);
  // plate
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xcf, 0xd8, 0xdc));
  p.drawEllipse(QRectF(r.left() + w * 0.02, r.top() + h * 0.84, w * 0.96, h * 0.14));
  // body
  const QRectF body(r.left() + w * 0.12, r.top() + h * 0.52, w * 0.76, h * 0.38);
  p.setPen(QPen(ink, line));
  p.setBrush(QColor(0xf3, 0xd9, 0xa4));
  p.drawRoundedRect(body, w * 0.05, w * 0.05);
  // icing with drips
  QPainterPath icing;
  icing.addRoundedRect(QRectF(body.left(), body.top(), body.width(), body.height() * 0.36), w * 0.05, w * 0.05);
  for (int i = 0; i < 4; ++i)
    icing.addEllipse(QPointF(body.left() + body.width() * (0.14 + i * 0.24), body.top() + body.height() * 0.38),
                     w * 0.06, h * 0.06);
  icing.setFillRule(Qt::WindingFill);
  p.setPen(Qt::NoPen);
  p.fillPath(icing.simplified(), colour);
  // candles
  const QColor candles[] = {QColor(0xf5, 0xb8, 0x00), QColor(0xe8, 0x45, 0x5a), QColor(0x4c, 0xaf, 0x50)};
  for (int i = 0; i < 3; ++i) {
    const qreal x = r.left() + w * (0.3 + i * 0.2);
    const QRectF candle(x - w * 0.035, r.top() + h * 0.3, w * 0.07, h * 0.22);
    p.setBrush(candles[i]);
    p.drawRect(candle);
    if (lit) {
      QRadialGradient glow(QPointF(x, r.top() + h * 0.2), w * 0.08);
      glow.setColorAt(0, QColor(0xff, 0xf5, 0x9d));
      glow.setColorAt(1, QColor(0xff, 0x98, 0x00));
      p.setBrush(glow);
      QPainterPath flame;
      // Frame 0 puts the flame tip straight above the candle; frame 1 moves it right and down.
      // Alternating the two gives the flicker.
      const QPointF tip = frame == 0 ? QPointF(x, r.top() + h * 0.06) : QPointF(x + w * 0.04, r.top() + h * 0.11);
      flame.moveTo(tip);
      flame.cubicTo(x + w * 0.08, r.top() + h * 0.18, x + w * 0.06, r.top() + h * 0.28, x, r.top() + h * 0.28);
      flame.cubicTo(x - w * 0.06, r.top() + h * 0.28, x - w * 0.08, r.top() + h * 0.18, tip.x(), tip.y());
      p.drawPath(flame);
    } else {
      p.setPen(QPen(ink, line));
      // An unlit candle gets a short wick line above it.
      p.drawLine(QPointF(x, candle.top()), QPointF(x, candle.top() - h * 0.06));
      p.setPen(Qt::NoPen);
    }
  }
}

// A ribbon with notched ends carrying the label, a few stars around it.
void glyphBanner(QPainter& p, const QRectF& r, const QColor& colour, const QColor& ink, const QString& label) {
  // Each notch cuts 35 percent of the height into the band ends. The label box keeps two pixels
  // clear of the notches.
  const qreal w = r.width(), h = r.height(), notch = h * 0.35;
  const QRectF band(r.left() + 1, r.top() + h * 0.12, w - 2, h * 0.76);
  QPainterPath ribbon;
  ribbon.moveTo(band.topLeft());
  ribbon.lineTo(band.topRight());
  ribbon.lineTo(band.right() - notch, band.center().y());
  ribbon.lineTo(band.bottomRight());
  ribbon.lineTo(band.bottomLeft());
  ribbon.lineTo(band.left() + notch, band.center().y());
  ribbon.closeSubpath();
  QLinearGradient g(band.topLeft(), band.bottomLeft());
  g.setColorAt(0, colour.lighter(125));
  g.setColorAt(1, colour.darker(115));
  p.setPen(QPen(colour.darker(140), 1));
  p.setBrush(g);
  p.drawPath(ribbon);
  const QRectF text = band.adjusted(notch + 2, 0, -notch - 2, 0);
  drawLabel(p, text, label, fittedFont(label, text.size(), band.height() * 0.8, true), ink, colour.darker(170));
}

// Captions of the login fields, beside where the login window puts its two edits.
void glyphLoginFields(QPainter& p, const QRectF& r, const QColor& ink) {
  QFont f(QString::fromLatin1(kFamily));
  // The caption size is 5 percent of the image height. Both captions end at 44.5 percent of the
  // width, one at 51.5 and one at 63.2 percent of the height.
  f.setPixelSize(int(r.height() * 0.05));
  f.setBold(true);
  p.setFont(f);
  p.setPen(ink);
  const qreal right = r.width() * 0.445, h = r.height() * 0.08;
  p.drawText(QRectF(0, r.height() * 0.515, right, h), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("操作员："));
  p.drawText(QRectF(0, r.height() * 0.632, right, h), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("密  码："));
}

// The glyphs by their names in the list; `frame` is the frame of an animation, 0 for a still image.
using Glyph = void (*)(QPainter& p, const QRectF& r, const Entry& s, int frame);
const std::map<QString, Glyph>& glyphs() {
  // Built once on first use. readList checks glyph names against this map, and the draw functions
  // look names up with at(), which throws on a missing name, so only checked entries may reach
  // them. Only cake-lit passes the frame on.
  static const std::map<QString, Glyph> all = {
      {"drop", [](QPainter& p, const QRectF& r, const Entry& s, int) { glyphDrop(p, r, s.colour, s.ink); }},
      {"find", [](QPainter& p, const QRectF& r, const Entry& s, int) { glyphFind(p, r, s.colour, s.ink); }},
      {"gear", [](QPainter& p, const QRectF& r, const Entry& s, int) { glyphGear(p, r, s.ink); }},
      {"mail", [](QPainter& p, const QRectF& r, const Entry& s, int) { glyphMail(p, r, s.colour, s.ink); }},
      {"chart", [](QPainter& p, const QRectF& r, const Entry& s, int) { glyphChart(p, r, s.colour, s.ink); }},
      {"calendar", [](QPainter& p, const QRectF& r, const Entry& s, int) { glyphCalendar(p, r, s.colour, s.ink); }},
      {"tools", [](QPainter& p, const QRectF& r, const Entry& s, int) { glyphTools(p, r, s.colour, s.ink); }},
      {"brush", [](QPainter& p, const QRectF& r, const Entry& s, int) { glyphBrush(p, r, s.colour, s.ink); }},
      {"user", [](QPainter& p, const QRectF& r, const Entry& s, int) { glyphUser(p, r, s.colour, s.ink); }},
      {"help", [](QPainter& p, const QRectF& r, const Entry& s, int) { glyphHelp(p, r, s.colour, s.ink); }},
      {"cake", [](QPainter& p, const QRectF& r, const Entry& s, int) { glyphCake(p, r, s.colour, s.ink, false, 0); }},
      {"cake-lit",
       [](QPainter& p, const QRectF& r, const Entry& s, int frame) { glyphCake(p, r, s.colour, s.ink, true, frame); }},
      {"banner",
       [](QPainter& p, const QRectF& r, const Entry& s, int) { glyphBanner(p, r, s.colour, s.ink, s.label); }},
      {"login", [](QPainter& p, const QRectF& r, const Entry& s, int) { glyphLoginFields(p, r, s.ink); }},
  };
  return all;
}

// ---- kinds ----

void drawButton(QPainter& p, const Entry& s, bool focus) {
  const QRectF face = QRectF(0, 0, s.width, s.height).adjusted(0.5, 0.5, -0.5, -0.5);
  // The corner radius is a quarter of the height, at most 6: a 16-pixel button gets 4.
  const qreal radius = qMin(6.0, s.height / 4.0);
  QLinearGradient g(face.topLeft(), face.bottomLeft());
  // The focused look has a brighter gradient and a two-pixel yellow ring just inside the border.
  g.setColorAt(0, s.colour.lighter(focus ? 160 : 135));
  g.setColorAt(0.5, s.colour.lighter(focus ? 125 : 105));
  g.setColorAt(1, s.colour.darker(focus ? 100 : 115));
  p.setPen(QPen(s.colour.darker(160), 1));
  p.setBrush(g);
  p.drawRoundedRect(face, radius, radius);
  if (focus) {
    p.setPen(QPen(QColor(0xf5, 0xb8, 0x00), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(face.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
  }
  // Four pixels of margin on each side; the font starts at 55 percent of the height and shrinks to
  // fit.
  const QRectF box = face.adjusted(4, 1, -4, -1);
  const QFont f = fittedFont(s.label, box.size(), s.height * 0.55, true);
  drawLabel(p, box, s.label, f, s.ink, s.colour.darker(180));
}

void drawIcon(QPainter& p, const Entry& s) {
  const QRectF tile = QRectF(0, 0, s.width, s.height).adjusted(0.5, 0.5, -0.5, -0.5);
  QLinearGradient g(tile.topLeft(), tile.bottomLeft());
  g.setColorAt(0, s.colour.lighter(135));
  g.setColorAt(1, s.colour.darker(120));
  p.setPen(QPen(s.colour.darker(160), 1));
  p.setBrush(g);
  p.drawRoundedRect(tile, s.width * 0.18, s.height * 0.18);
  // The glyph gets the tile less 19 percent on each side. For a 48-pixel icon that is a square of
  // about 29.8 pixels.
  glyphs().at(s.glyph)(p, tile.adjusted(s.width * 0.19, s.height * 0.19, -s.width * 0.19, -s.height * 0.19), s, 0);
}

using Glyph = void (*)(QPainter& p, const QRectF& r, const Entry& s, int frame);
const std::map<QString, Glyph>& glyphs();

void drawBackground(QPainter& p, const Entry& s) {
  const QRectF all(0, 0, s.width, s.height);
  QLinearGradient g(all.topLeft(), all.bottomLeft());
  g.setColorAt(0, s.colour.lighter(150));
  g.setColorAt(0.45, s.colour.lighter(115));
  g.setColorAt(1, s.colour);
  p.fillRect(all, g);
  // a faint light from the upper left
  QRadialGradient light(QPointF(s.width * 0.2, 0), qMax(s.width, s.height) * 0.8);
  light.setColorAt(0, QColor(255, 255, 255, 70));
  light.setColorAt(1, QColor(255, 255, 255, 0));
  p.fillRect(all, light);
  if (!s.label.isEmpty()) {
    // The title band spans 6 to 28 percent of the height. The text is fitted 20 pixels narrower
    // than the band for a margin.
    const QRectF band(0, s.height * 0.06, s.width, s.height * 0.22);
    drawLabel(p, band, s.label, fittedFont(s.label, band.size() - QSizeF(20, 0), band.height() * 0.7, true), s.ink,
              s.colour.darker(170));
  }
  // The glyph here covers the whole image, as the login captions need.
  if (s.glyph != "-") glyphs().at(s.glyph)(p, all, s, 0);
}

void drawPicture(QPainter& p, const Entry& s, int frame) {
  const QRectF all(0, 0, s.width, s.height);
  // A picture shows either its glyph over the whole image or, with glyph "-", only its label.
  if (s.glyph != "-") {
    glyphs().at(s.glyph)(p, all, s, frame);
  } else {
    drawLabel(p, all, s.label, fittedFont(s.label, all.size() - QSizeF(4, 4), s.height * 0.6, true), s.ink,
              s.colour.darker(170));
  }
}

// The kinds readList accepts; draw treats any kind other than the first four as a picture.
const QStringList kKinds = {"button", "button-focus", "icon", "background", "picture", "animation"};

// ---- GIF, for the animations: Qt reads GIF but cannot write it ----

// Palette indices of the frames: the exact colours when there are at most 255 of them, else
// the nearest colour of a 6 x 7 x 6 cube. Index 255 is transparent (alpha below one half).
struct Indexed {
  QList<QRgb> palette;
  QList<QByteArray> frames;
};
constexpr int kTransparent = 255;

// Two passes. The first converts every frame to ARGB32 and collects the distinct opaque colours of
// all frames into one shared palette. Alpha is forced to full in each key, so one colour at
// different alphas counts once.
Indexed toIndexed(const QList<QImage>& frames) {
  QList<QImage> plain;
  QList<QRgb> colours;
  QHash<QRgb, int> index;
  for (const QImage& frame : frames) {
    plain.append(frame.convertToFormat(QImage::Format_ARGB32));
    const QImage& img = plain.last();
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QRgb c = img.pixel(x, y);
        if (qAlpha(c) >= 128 && !index.contains(c | 0xff000000u)) {
          index.insert(c | 0xff000000u, int(colours.size()));
          colours.append(c | 0xff000000u);
        }
      }
  }
  // With 255 colours or fewer, indices 0 to 254 suffice and index 255 stays free for transparency.
  const bool exact = colours.size() <= 255;
  Indexed out;
  if (exact) {
    out.palette = colours;
  } else {
    // The cube has 252 entries at index (r * 7 + g) * 6 + b; padding fills the table to the 256
    // entries the header declares.
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 7; ++g)
        for (int b = 0; b < 6; ++b) out.palette.append(qRgb(r * 51, g * 255 / 6, b * 51));
  }
  while (out.palette.size() < 256) out.palette.append(qRgb(0, 0, 0));
  for (const QImage& img : plain) {
    QByteArray pixels;
    pixels.reserve(img.width() * img.height());
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QRgb c = img.pixel(x, y);
        int i = kTransparent;
        if (qAlpha(c) >= 128) {
          // Rounding each channel to its nearest cube step picks the entry. Example: (200, 100,
          // 30) gives steps 4, 2 and 1, so index (4 * 7 + 2) * 6 + 1 = 181, colour (204, 85, 51).
          i = exact ? index.value(c | 0xff000000u)
                    : (qRound(qRed(c) / 51.0) * 7 + qRound(qGreen(c) * 6 / 255.0)) * 6 + qRound(qBlue(c) / 51.0);
        }
        pixels.append(char(i));
      }
    out.frames.append(pixels);
  }
  return out;
}

// LZW with 8-bit symbols, as GIF image data wants it (codes packed from the low bit up).
QByteArray lzw(const QByteArray& pixels) {
  // Codes 0 to 255 are the pixel values themselves. Codes start 9 bits wide, and next is the first
  // free table code.
  constexpr int kClear = 256, kEnd = 257;
  QByteArray out;
  quint32 buffer = 0;
  int filled = 0, bits = 9, next = kEnd + 1;
  // Writes code at bit position filled in the current width and sends each completed byte, low
  // bits first.
  auto put = [&](int code) {
    buffer |= quint32(code) << filled;
    filled += bits;
    while (filled >= 8) {
      out.append(char(buffer & 0xff));
      buffer >>= 8;
      filled -= 8;
    }
  };
  QHash<quint32, int> table;  // (prefix code << 8 | symbol) -> code
  put(kClear);
  // The images are at least 1 x 1, so there is always a first pixel to start the prefix.
  int prefix = quint8(pixels[0]);
  for (qsizetype i = 1; i < pixels.size(); ++i) {
    const quint8 symbol = quint8(pixels[i]);
    const quint32 key = quint32(prefix) << 8 | symbol;
    const auto found = table.constFind(key);
    // The string prefix + symbol is known, so it is extended rather than emitted.
    if (found != table.cend()) {
      prefix = *found;
      continue;
    }
    // Emits the longest known string and gives it plus the new symbol the next code.
    put(prefix);
    const int code = next++;
    table.insert(key, code);
    // The width grows once a new code no longer fits: creating code 512 switches from 9 to 10
    // bits.
    if (code >= (1 << bits)) ++bits;
    // Code 4095 is the last 12-bit code. A clear code then resets the table and width, keeping
    // encoder and reader in step.
    if (code == 4095) {
      put(kClear);
      table.clear();
      bits = 9;
      next = kEnd + 1;
    }
    prefix = symbol;
  }
  // The pending string and the end code are flushed; the leftover bits go out in one final,
  // zero-padded byte.
  put(prefix);
  put(kEnd);
  if (filled > 0) out.append(char(buffer & 0xff));
  return out;
}

// A GIF that shows `frames` in turn, `delay` hundredths of a second each, without end.
QByteArray gif(const QList<QImage>& frames, int delay) {
  const Indexed indexed = toIndexed(frames);
  // Every frame is drawn from one entry, so all share the first frame's size.
  const int w = frames.first().width(), h = frames.first().height();
  QByteArray out;
  auto u16 = [&out](int v) {
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
  };
  out.append("GIF89a");
  u16(w);
  u16(h);
  out.append(char(0xf7));  // global colour table of 256 entries
  out.append(char(0));
  out.append(char(0));
  for (QRgb c : indexed.palette) {
    out.append(char(qRed(c)));
    out.append(char(qGreen(c)));
    out.append(char(qBlue(c)));
  }
  out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01", 16);  // loop ...
  u16(0);                                             // ... for ever
  out.append(char(0));
  // Each frame gets a control block with the delay and the transparent index, then an image
  // covering the whole canvas that uses the global palette.
  for (const QByteArray& pixels : indexed.frames) {
    out.append("\x21\xf9\x04", 3);
    out.append(char(0x09));  // dispose to background, transparent index given
    u16(delay);
    out.append(char(kTransparent));
    out.append(char(0));
    out.append(char(0x2c));
    u16(0);
    u16(0);
    u16(w);
    u16(h);
    out.append(char(0));
    out.append(char(8));  // LZW minimum code size
    const QByteArray data = lzw(pixels);
    // Compressed data goes out in blocks of at most 255 bytes, each led by its length. The zero
    // byte after them ends the frame.
    for (qsizetype at = 0; at < data.size(); at += 255) {
      const QByteArray block = data.mid(at, 255);
      out.append(char(block.size()));
      out.append(block);
    }
    out.append(char(0));
  }
  // Marks the end of the GIF.
  out.append(char(0x3b));
  return out;
}

// ---- the list ----

QList<Entry> readList(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
    fail(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
  QTextStream in(&f);
  in.setEncoding(QStringConverter::Utf8);
  const QRegularExpression colourPattern(QStringLiteral("^#[0-9a-fA-F]{6}$"));
  QList<Entry> entries;
  QSet<QString> seen;
  int lineNo = 0;
  // Each line holds eight fields separated by '|': file, width, height, kind, glyph, label,
  // colour, ink.
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    ++lineNo;
    // Blank and '#' lines are skipped but still counted, so messages give real line numbers.
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QStringList fields = line.split('|');
    const auto where = QStringLiteral("%1:%2").arg(path).arg(lineNo);
    if (fields.size() != 8) fail(QStringLiteral("%1: expected 8 fields, found %2").arg(where).arg(fields.size()));
    Entry s;
    s.line = lineNo;
    s.file = fields[0].trimmed();
    bool okW = false, okH = false;
    s.width = fields[1].trimmed().toInt(&okW);
    s.height = fields[2].trimmed().toInt(&okH);
    s.kind = fields[3].trimmed();
    s.glyph = fields[4].trimmed();
    s.label = fields[5].trimmed();
    const QString colour = fields[6].trimmed(), ink = fields[7].trimmed();
    if (s.label == "-") s.label.clear();
    // Only a bare file name is accepted, so every image lands directly in OUT_DIR.
    if (s.file.isEmpty() || s.file.contains('/') || s.file.contains('\\'))
      fail(QStringLiteral("%1: bad file name \"%2\"").arg(where, s.file));
    if (seen.contains(s.file)) fail(QStringLiteral("%1: %2 is listed twice").arg(where, s.file));
    seen.insert(s.file);
    // Sizes must lie between 1 and 4000 pixels on each side.
    if (!okW || !okH || s.width < 1 || s.height < 1 || s.width > 4000 || s.height > 4000)
      fail(QStringLiteral("%1: bad size %2 x %3").arg(where, fields[1].trimmed(), fields[2].trimmed()));
    if (!kKinds.contains(s.kind)) fail(QStringLiteral("%1: unknown kind \"%2\"").arg(where, s.kind));
    if (s.glyph != "-" && !glyphs().count(s.glyph))
      fail(QStringLiteral("%1: unknown glyph \"%2\"").arg(where, s.glyph));
    if (!colourPattern.match(colour).hasMatch() || !colourPattern.match(ink).hasMatch())
      fail(QStringLiteral("%1: colours must be #rrggbb").arg(where));
    s.colour = QColor(colour);
    s.ink = QColor(ink);
    // Buttons, text-only pictures and banners show their label, so they cannot leave it out.
    const bool needsLabel =
        s.kind.startsWith("button") || (s.kind == "picture" && s.glyph == "-") || s.glyph == "banner";
    if (needsLabel && s.label.isEmpty()) fail(QStringLiteral("%1: %2 needs a label").arg(where, s.file));
    if ((s.kind == "icon" || s.kind == "animation") && s.glyph == "-")
      fail(QStringLiteral("%1: an %2 needs a glyph").arg(where, s.kind));
    // run writes animations as GIF data, so the name must say so.
    if (s.kind == "animation" && !s.file.endsWith(".gif", Qt::CaseInsensitive))
      fail(QStringLiteral("%1: an animation is a GIF and needs a .gif name").arg(where));
    entries.append(s);
  }
  if (entries.isEmpty()) fail(QStringLiteral("%1 lists no image").arg(path));
  return entries;
}

QImage draw(const Entry& s, int frame) {
  QImage image(s.width, s.height, QImage::Format_ARGB32_Premultiplied);
  // The canvas starts transparent, so pixels no kind paints stay transparent in the PNG and take
  // index 255 in a GIF.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
  if (s.kind == "button") drawButton(p, s, false);
  else if (s.kind == "button-focus") drawButton(p, s, true);
  else if (s.kind == "icon") drawIcon(p, s);
  else if (s.kind == "background") drawBackground(p, s);
  else  // picture, animation
    drawPicture(p, s, frame);
  p.end();
  return image;
}

void run(const QString& list, const QString& outDir) {
  // The font is checked first, so a missing font stops the run before any file is written.
  if (!QFontDatabase::families().contains(QString::fromLatin1(kFamily)))
    fail(QStringLiteral("the font \"%1\" is not installed").arg(QString::fromLatin1(kFamily)));
  const QList<Entry> entries = readList(list);
  if (!QDir().mkpath(outDir)) fail(QStringLiteral("cannot create %1").arg(outDir));
  const QDir dir(outDir);
  for (const Entry& s : entries) {
    const QString path = dir.filePath(s.file);
    if (s.kind == "animation") {
      QFile f(path);
      // Frames 0 and 1 alternate, 50 hundredths of a second each.
      if (!f.open(QIODevice::WriteOnly) || f.write(gif({draw(s, 0), draw(s, 1)}, 50)) < 0 || !f.flush())
        fail(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
    } else if (!draw(s, 0).save(path, "PNG")) {
      fail(QStringLiteral("cannot write %1").arg(path));
    }
    // Read it back the way the windows do: by name alone, whatever the suffix.
    const QImage back(path);
    // A failure stops the run at once; images written before it stay in the folder.
    if (back.isNull() || back.size() != QSize(s.width, s.height))
      fail(QStringLiteral("%1 does not read back as a %2 x %3 image").arg(path).arg(s.width).arg(s.height));
    if (s.kind == "animation" && QImageReader(path).imageCount() != 2)
      fail(QStringLiteral("%1 does not read back as two frames").arg(path));
  }
  std::printf("mkimages: %lld images in %s\n", static_cast<long long>(entries.size()), qPrintable(outDir));
}

}  // namespace

int main(int argc, char** argv) {
  // Font lookups and text drawing need a QGuiApplication, so it exists for the whole run.
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: mkimages LIST OUT_DIR\n");
    return 2;
  }
  // Every check in run reports through Failure; anything else thrown is not caught here.
  try {
    run(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
  } catch (const Failure& f) {
    std::fprintf(stderr, "mkimages: %s\n", qPrintable(f.message));
    return 1;
  }
  return 0;
}
