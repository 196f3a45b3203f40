// Drawing of bands and printing into print jobs (a printer by name or a PDF file).
#include <QHash>
#include <QPrinter>
#include <memory>
#include <utility>

#include "rt/controls.h"
#include "rt/dw/expr.h"
#include "rt/dw/print.h"
#include "rt/dw/render.h"
#include "rt/printers.h"

namespace rt::dw {

namespace {
// An expression evaluated at a row of a printed page; null when it does not compile.
Value evalAt(const DataWindow& dw, const QString& expr, long row, long page, long pageCount) {
  // The expression is compiled on every call; a failed compile yields a null Value, which callers
  // treat as "no override".
  auto x = dw.compile(expr);
  if (!x) return Value();
  EvalContext ctx;
  ctx.dw = &dw;
  ctx.row = row;
  long r = dw.physicalRow(row);
  // ~0u marks a row with no physical counterpart, e.g. a header drawn for row 0.
  ctx.phys = r < 0 ? ~0u : unsigned(r);
  ctx.page = page;
  ctx.pageCount = pageCount;
  return x->eval(ctx);
}
}  // namespace

// A property's expression, when present and evaluating to non-null, overrides its static value.
// Otherwise, or when the DataWindow has no definition, the static value is used.
QString propAt(const DataWindow& dw, const ObjectDef& o, const QString& key, long row, long page, long pageCount) {
  QString e = o.expr(key);
  if (!e.isEmpty() && dw.definition()) {
    Value v = evalAt(dw, e, row, page, pageCount);
    if (!v.isNull()) return v.toString();
  }
  return o.get(key);
}

QString objectText(const DataWindow& dw, const ObjectDef& o, long row, long page, long pageCount) {
  const Definition* d = dw.definition();
  switch (o.type) {
    case ObjType::Text:
    case ObjType::Button:
    case ObjType::GroupBox:
      return propAt(dw, o, "text", row, page, pageCount);
    case ObjType::Column: {
      int c = d->columnIndex(o.column);
      // A column object needs a known column and a real row. Header or summary bands drawn for row
      // 0 show nothing.
      if (c < 0 || row < 1) return QString();
      if (o.edit == EditStyle::CheckBox) {
        QString v = dw.GetItemString(row, c + 1);
        QString on = o.get("checkbox.on");
        // The box is checked only when the item string equals the checkbox's "on" value exactly.
        return (v == on ? "[X] " : "[ ] ") + o.get("checkbox.text");
      }
      return dw.displayText(c + 1, row);
    }
    case ObjType::Compute: {
      Value v = evalAt(dw, o.get("expression"), row, page, pageCount);
      if (v.isNull()) return QString();
      QString fmt = propAt(dw, o, "format", row, page, pageCount);
      // "[general]" means no format string, i.e. the value's default conversion.
      return String(v, fmt == "[general]" ? QString() : fmt);
    }
    default:
      return QString();
  }
}

// An empty visible property counts as visible; anything else is tested for truth.
bool objectVisible(const DataWindow& dw, const ObjectDef& o, long row) {
  QString v = propAt(dw, o, "visible", row);
  return v.isEmpty() || truthy(Value(v));
}

QFont objectFont(const ObjectDef& o, const DataWindow& dw, long row, double dpiY) {
  QFont f(propAt(dw, o, "font.face", row).isEmpty() ? QString("Tahoma") : propAt(dw, o, "font.face", row));
  // The presence test uses the static value, but the height itself may come from an expression.
  // Negative heights are points (-9 gives 9pt). Positive heights are layout units at a quarter
  // pixel each, scaled to the device: 40 at 600 dpi gives 40*0.25*600/96 = 62 px. Zero gives 9pt.
  int h = o.get("font.height").isEmpty() ? -9 : propAt(dw, o, "font.height", row).toInt();
  if (h < 0) f.setPointSizeF(-h);
  else if (h > 0) f.setPixelSize(std::max(1, int(h * 0.25 * dpiY / 96.0)));
  else f.setPointSize(9);
  int w = o.get("font.weight").isEmpty() ? 400 : propAt(dw, o, "font.weight", row).toInt();
  // Clamped so that odd weights still map into QFont's 100–900 range.
  f.setWeight(QFont::Weight(std::clamp(w, 100, 900)));
  f.setItalic(propAt(dw, o, "font.italic", row) == "1");
  f.setUnderline(propAt(dw, o, "font.underline", row) == "1");
  // The fallbacks come after the chosen face, so glyphs missing from it are taken from them.
  f.setFamilies(QStringList{f.family()} + cjkFallbacks());
  return f;
}

namespace {
// Position and size may vary per row through expressions, then are scaled from layout units and
// offset by the band origin.
QRectF objectRect(const ObjectDef& o, const DataWindow& dw, long row, QPointF origin, const Scale& s) {
  double x = propAt(dw, o, "x", row).toDouble(), y = propAt(dw, o, "y", row).toDouble();
  double w = propAt(dw, o, "width", row).toDouble(), h = propAt(dw, o, "height", row).toDouble();
  return QRectF(origin.x() + x * s.sx, origin.y() + y * s.sy, w * s.sx, h * s.sy);
}
// A colour that does not parse as an integer falls back to def.
long colorAt(const DataWindow& dw, const ObjectDef& o, const QString& key, long row, long def) {
  QString v = propAt(dw, o, key, row);
  bool ok = false;
  long c = v.toLong(&ok);
  return ok ? c : def;
}
}  // namespace

void drawBand(QPainter& p, const DataWindow& dw, const QString& band, long row, QPointF origin, const Scale& s,
              double dpiY, long page, long pageCount, bool printed) {
  const Definition* d = dw.definition();
  if (!d) return;
  for (const ObjectDef& o : d->objects) {
    if (o.band.compare(band, Qt::CaseInsensitive) != 0) continue;
    // Buttons are screen-only; they are left out of printed output.
    if (printed && o.type == ObjType::Button) continue;
    if (!objectVisible(dw, o, row)) continue;
    if (o.type == ObjType::Line) {
      // Line endpoints are read as static integers, so unlike other objects they do not follow
      // expressions.
      double x1 = o.getInt("x1") * s.sx + origin.x(), y1 = o.getInt("y1") * s.sy + origin.y();
      double x2 = o.getInt("x2") * s.sx + origin.x(), y2 = o.getInt("y2") * s.sy + origin.y();
      p.setPen(QPen(toQColor(colorAt(dw, o, "color", row, 0)), 1));
      p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
      continue;
    }
    QRectF r = objectRect(o, dw, row, origin, s);
    long bg = colorAt(dw, o, "background.color", row, kTransparent);
    // The background is filled only when background.mode is not "1" and the colour is not
    // transparent.
    if (propAt(dw, o, "background.mode", row) != "1" && bg != kTransparent) p.fillRect(r, toQColor(bg));
    if (o.type == ObjType::Rectangle || o.type == ObjType::Ellipse || o.type == ObjType::RoundRectangle) {
      p.setPen(toQColor(colorAt(dw, o, "color", row, 0)));
      if (o.type == ObjType::Ellipse) p.drawEllipse(r);
      else p.drawRect(r);
      continue;
    }
    if (o.type == ObjType::Button) {
      p.setPen(Qt::gray);
      p.drawRect(r);
    } else if (o.getInt("border") > 0) {
      p.setPen(Qt::black);
      p.drawRect(r);
    }
    QString text = objectText(dw, o, row, page, pageCount);
    // Objects with no text (shapes handled above excepted) end here, after their background and
    // border.
    if (text.isEmpty()) continue;
    p.setFont(objectFont(o, dw, row, dpiY));
    p.setPen(toQColor(colorAt(dw, o, "color", row, 0)));
    int align = propAt(dw, o, "alignment", row).toInt();
    if (o.type == ObjType::Button) align = 2;
    // 1 is right, 2 is centre, and any other value, 0 included, is left; buttons are forced to
    // centre.
    Qt::Alignment a = align == 1 ? Qt::AlignRight : align == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    p.drawText(r, int(a | Qt::AlignVCenter | Qt::TextWordWrap), text);
  }
}

const ObjectDef* objectAt(const DataWindow& dw, const QString& band, QPointF pt, const Scale& s, long row) {
  const Definition* d = dw.definition();
  if (!d) return nullptr;
  const ObjectDef* hit = nullptr;
  for (const ObjectDef& o : d->objects) {
    if (o.band.compare(band, Qt::CaseInsensitive) != 0 || !objectVisible(dw, o, row)) continue;
    // Later objects overwrite earlier hits. The rectangle is built at origin (0,0), so pt must be
    // relative to the band.
    if (objectRect(o, dw, row, QPointF(0, 0), s).contains(pt)) hit = &o;  // the topmost wins
  }
  return hit;
}

// ---------------------------------------------------------------------------
// Print jobs
// ---------------------------------------------------------------------------
namespace {
QString& printerName() {
  static QString n;
  return n;
}
QString& pdfTarget() {
  static QString p;
  return p;
}
struct Job {
  std::unique_ptr<QPrinter> printer;
  std::unique_ptr<QPainter> painter;
  bool anyPage = false;
  bool toPrinter = false;  // a printer's job, handed to the printer system at its close
};
// Open jobs keyed by the id PrintOpen returned; an id is removed by PrintClose or PrintCancel.
QHash<long, std::shared_ptr<Job>>& jobs() {
  static QHash<long, std::shared_ptr<Job>> j;
  return j;
}
// Starts at 1 and only grows, so an id is never reused and 0 or a negative value is never a job.
long nextJob = 1;

// Prints the rows of dw onto the job's pages.
bool render(Job& job, DataWindow& dw) {
  const Definition* d = dw.definition();
  if (!d) return false;
  QPrinter& pr = *job.printer;
  if (!job.painter) {
    // the layout's own margins, when it gives them, for the job's pages
    if (d->printMargins) {
      const QMargins& m = *d->printMargins;
      // Horizontal units are 7/32 px and vertical units a quarter pixel at 96 dpi, turned into
      // millimetres. For example, a left margin of 96 becomes about 5.56 mm and a top margin of 96
      // about 6.35 mm.
      const Scale mm{7.0 / 32.0 / 96.0 * 25.4, 0.25 / 96.0 * 25.4};  // millimetres per layout unit
      pr.setPageMargins(QMarginsF(m.left() * mm.sx, m.top() * mm.sy, m.right() * mm.sx, m.bottom() * mm.sy),
                        QPageLayout::Millimeter);
    }
    job.painter = std::make_unique<QPainter>();
    if (!job.painter->begin(&pr)) return false;
  } else if (job.anyPage) {
    if (!pr.newPage()) return false;
  }
  QPainter& p = *job.painter;
  Scale s = Scale::forDpi(pr.logicalDpiX(), pr.logicalDpiY());
  double dpiY = pr.logicalDpiY();
  // The printable area in device pixels, after margins; band heights are scaled into the same
  // pixels.
  QRectF page = pr.pageLayout().paintRectPixels(pr.resolution());
  double pageH = page.height();
  double hh = d->bandHeight("header") * s.sy, fh = d->bandHeight("footer") * s.sy;
  long rows = dw.RowCount();
  int groups = int(d->groups.size());

  // lay out first: a list of (band, row) per page so that page() and pageCount() are known
  struct Item {
    QString band;
    long row;
    double h;
  };
  std::vector<std::vector<Item>> pages(1);
  double y = hh;
  // Zero-height bands are dropped. A new page starts when one is forced or the band would cross
  // into the footer, but never while the current page is empty, so an over-tall band still lands
  // somewhere. E.g. pageH 1000, fh 100, y 850, h 100: 950 > 900 starts a page.
  auto add = [&](const QString& band, long row, double h, bool forceNew) {
    if (h <= 0) return;
    if ((forceNew && !pages.back().empty()) || (y + h > pageH - fh && !pages.back().empty())) {
      pages.emplace_back();
      y = hh;
    }
    pages.back().push_back({band, row, h});
    y += h;
  };
  for (long r = 1; r <= rows; ++r) {
    bool newPage = d->rowsPerPage == 1 && r > 1;
    for (int g = 1; g <= groups; ++g) {
      if (dw.isGroupStart(r, g)) {
        // A group's new-page request is consumed by the first header drawn for that row, so nested
        // group starts on the same row do not each open a page.
        if (d->groups[size_t(g - 1)].newPage && r > 1) newPage = true;
        add(QString("header.%1").arg(g), r, d->bandHeight(QString("header.%1").arg(g)) * s.sy, newPage);
        newPage = false;
      }
    }
    add("detail", r, dw.rowHeight(r) * s.sy, newPage);
    // Trailers go from the highest group number down, closing each group that ends here: at the
    // last row, or where the next row starts that group.
    for (int g = groups; g >= 1; --g) {
      long next = r + 1;
      if (r == rows || dw.isGroupStart(next, g))
        add(QString("trailer.%1").arg(g), r, d->bandHeight(QString("trailer.%1").arg(g)) * s.sy, false);
    }
  }
  // The summary is tied to the last row, or to row 0 when there are no rows.
  add("summary", rows, d->bandHeight("summary") * s.sy, false);

  long count = long(pages.size());
  for (long i = 0; i < count; ++i) {
    if (i > 0 && !pr.newPage()) return false;
    // Header and footer take their row from the page's first band; an empty page uses row 0.
    long firstRow = pages[size_t(i)].empty() ? 0 : pages[size_t(i)].front().row;
    if (hh > 0) drawBand(p, dw, "header", firstRow, QPointF(0, 0), s, dpiY, i + 1, count, true);
    double yy = hh;
    for (const Item& it : pages[size_t(i)]) {
      drawBand(p, dw, it.band, it.row, QPointF(0, yy), s, dpiY, i + 1, count, true);
      yy += it.h;
    }
    if (fh > 0) drawBand(p, dw, "footer", firstRow, QPointF(0, pageH - fh), s, dpiY, i + 1, count, true);
  }
  job.anyPage = true;
  return true;
}
}  // namespace

// An empty name clears the choice. While a PDF target is set, any name is accepted.
void setCurrentPrinter(const QString& name) {
  // jobs going to a PDF file stand for any printer; one that is not installed changes nothing
  if (name.isEmpty() || !pdfTarget().isEmpty() || isInstalledPrinter(name)) printerName() = name;
}
QString currentPrinter() { return printerName(); }
// Returns the previous PDF target so that callers can put it back.
QString setPrintToPdf(const QString& path) { return std::exchange(pdfTarget(), path); }

long PrintOpen(const QString& jobName, const QString& printer) {
  auto job = std::make_shared<Job>();
  job->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (!pdfTarget().isEmpty()) {
    job->printer->setOutputFormat(QPrinter::PdfFormat);
    job->printer->setOutputFileName(pdfTarget());
  } else {
    // a named printer that is not installed is a failure; the default serves only when none is named
    const QString named = printer.isEmpty() ? printerName() : printer;
    const QString name = named.isEmpty() ? printers().defaultPrinter() : named;
    // No job is registered on failure, so -1 leaves nothing to close.
    if (!isInstalledPrinter(name) || !printers().select(*job->printer, name)) return -1;
    job->toPrinter = true;
  }
  // An explicitly named printer becomes the current one for later opens.
  if (!printer.isEmpty()) printerName() = printer;
  job->printer->setDocName(jobName);
  // These default margins apply unless the layout gives its own at the first render.
  job->printer->setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
  long id = nextJob++;
  jobs().insert(id, job);
  return id;
}

long PrintDataWindow(long id, DataWindow& dw) {
  auto it = jobs().find(id);
  if (it == jobs().end()) return -1;
  return render(**it, dw) ? 1 : -1;
}

// The job is removed before closing. A job that never drew a page still counts as closed.
long PrintClose(long id) {
  auto it = jobs().find(id);
  if (it == jobs().end()) return -1;
  auto job = *it;
  jobs().erase(it);
  if (!job->painter || !job->painter->isActive()) return 1;
  // A printer's job is handed to the printer system; a PDF job just ends its painter.
  if (job->toPrinter) return printers().handOver(*job->painter, *job->printer) ? 1 : -1;
  return job->painter->end() ? 1 : -1;
}

long PrintCancel(long id) {
  auto it = jobs().find(id);
  if (it == jobs().end()) return -1;
  auto job = *it;
  jobs().erase(it);
  if (job->painter && job->painter->isActive()) {
    job->printer->abort();
    job->painter->end();
  }
  return 1;
}

long Print(DataWindow& dw, const QString& pdfPath) {
  // The PDF target and the layout's printer are set only around PrintOpen, which reads them then,
  // and are restored immediately after.
  QString saved = pdfTarget();
  if (!pdfPath.isEmpty()) pdfTarget() = pdfPath;
  // the layout's own printer serves this print only
  const QString savedPrinter = printerName();
  const QString own = pdfPath.isEmpty() && dw.definition() ? dw.definition()->printer : QString();
  long job = PrintOpen(dw.DataObject(), own);
  pdfTarget() = saved;
  printerName() = savedPrinter;
  if (job < 0) return -1;
  long rc = PrintDataWindow(job, dw);
  if (rc != 1) {
    // A failed render cancels the job so that it does not stay registered.
    PrintCancel(job);
    return -1;
  }
  return PrintClose(job);
}

}  // namespace rt::dw
