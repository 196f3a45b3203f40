// Every registered window as the operator sees it with the delivered fonts: whole, readable,
// inside a 1024x768 screen. POINTS_SHOTS=<folder> also saves a picture of each window there.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTextBrowser>

#include "desktop/desktop_fixture.h"
#include "rt/dw/view.h"
#include "rt/dw/render.h"
#include "rt/ui.h"
#include "rt/window.h"

namespace {

// Room left by the window frame and title bar on a 1024x768 screen.
constexpr int kMaxWidth = 1024 - 8, kMaxHeight = 768 - 32;

// A label showing a picture that covers at least nine tenths of the window each way counts as the
// window's background and is left out of every check; in an 800x600 window that means a picture
// label of at least 720x540, by integer division.
bool isBackground(const QWidget* c, const QWidget* w) {
  auto* l = qobject_cast<const QLabel*>(c);
  return l && !l->pixmap().isNull() && c->width() >= w->width() * 9 / 10 && c->height() >= w->height() * 9 / 10;
}
// The class name must be exactly QFrame, so QFrame subclasses such as QLabel are not boxes; boxes
// and group boxes are skipped by the overlap check, as they lie around or between other controls.
bool isBox(const QWidget* c) {
  if (qobject_cast<const QGroupBox*>(c)) return true;
  // rectangles and lines drawn around or between controls
  return QString(c->metaObject()->className()) == "QFrame";
}
// Rich text, or text that Qt guesses is rich, comes back empty, so the label checks skip it rather
// than measuring its markup.
QString labelText(const QLabel* l) {
  return l->textFormat() == Qt::RichText || Qt::mightBeRichText(l->text()) ? QString() : l->text();
}

// What is wrong with one window, one line per fault.
QStringList faults(QWidget* w) {
  QStringList out;
  const QString win = w->objectName();
  // The window must fit the 1016x736 left by the frame and title bar.
  if (w->width() > kMaxWidth || w->height() > kMaxHeight)
    out << QString("%1: %2x%3 does not fit 1024x768").arg(win).arg(w->width()).arg(w->height());
  std::vector<QWidget*> shown;
  // Only direct children are looked at, so controls inside a group box are checked only as part of
  // the box; hidden, top-level, unnamed and background controls are skipped, and the rest are kept
  // for the overlap check at the end.
  for (QWidget* c : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!c->isVisibleTo(w) || c->isWindow() || c->objectName().isEmpty() || isBackground(c, w)) continue;
    shown.push_back(c);
    const QString name = win + "." + c->objectName();
    // Geometry is in the window's coordinates here because each control is a direct child.
    if (!w->rect().contains(c->geometry()))
      out << QString("%1: (%2,%3 %4x%5) outside the window")
                 .arg(name)
                 .arg(c->x())
                 .arg(c->y())
                 .arg(c->width())
                 .arg(c->height());
    const QFontMetrics fm(c->font());
    // Each line of a plain, unwrapped label must fit the contents width, and the whole text's
    // tight height must fit the contents height.
    if (auto* l = qobject_cast<QLabel*>(c); l && l->pixmap().isNull() && !l->wordWrap()) {
      const QString t = labelText(l);
      for (const QString& line : t.split('\n')) {
        if (line.isEmpty()) continue;
        if (fm.horizontalAdvance(line) > l->contentsRect().width())
          out << QString("%1: \"%2\" is %3 px wide in %4")
                     .arg(name, line)
                     .arg(fm.horizontalAdvance(line))
                     .arg(l->contentsRect().width());
      }
      if (!t.isEmpty() && fm.tightBoundingRect(t).height() > l->contentsRect().height())
        out << QString("%1: \"%2\" is taller than %3 px").arg(name, t).arg(l->contentsRect().height());
    }
    if (auto* b = qobject_cast<QAbstractButton*>(c); b && !b->text().isEmpty()) {
      // The '&' marks a mnemonic and is not drawn, so it is removed before measuring.
      const QString t = QString(b->text()).remove('&');
      // A push button needs its text plus 6 px; other buttons take the size hint, which includes
      // their indicator.
      int need = qobject_cast<QPushButton*>(b) ? fm.horizontalAdvance(t) + 6 : b->sizeHint().width();
      if (need > b->width()) out << QString("%1: \"%2\" needs %3 px, has %4").arg(name, t).arg(need).arg(b->width());
    }
    // a text on its own filled ground stands out from it
    if (c->autoFillBackground() && (qobject_cast<QLabel*>(c) || qobject_cast<QAbstractButton*>(c))) {
      const QColor ink = c->palette().color(c->foregroundRole()), ground = c->palette().color(c->backgroundRole());
      // The Rec. 709 luma weights are applied to gamma-encoded channels, so black on white differs
      // by 1.0; a difference under 0.25 is reported, unless the two colours are equal.
      auto luma = [](const QColor& k) { return 0.2126 * k.redF() + 0.7152 * k.greenF() + 0.0722 * k.blueF(); };
      if (std::abs(luma(ink) - luma(ground)) < 0.25 && ink.rgb() != ground.rgb())
        out << QString("%1: ink %2 on %3").arg(name, ink.name(), ground.name());
    }
    // a hint in an edit field shows whole
    if (auto* e = qobject_cast<QLineEdit*>(c); e && e->echoMode() == QLineEdit::Normal) {
      const QString t = e->text().isEmpty() ? e->placeholderText() : e->text();
      QStyleOptionFrame opt;
      opt.initFrom(e);
      // The frame width is set only when the field has a frame, so the style's contents rectangle
      // matches what the field draws.
      opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
      const QRect room = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
      // For example, a contents rectangle 100 px wide with no text margins leaves 96 px for the
      // text or the placeholder.
      const int have = room.width() - e->textMargins().left() - e->textMargins().right() - 4;  // 2 px a side
      if (!t.isEmpty() && fm.horizontalAdvance(t) > have)
        out << QString("%1: \"%2\" needs %3 px, has %4").arg(name, t).arg(fm.horizontalAdvance(t)).arg(have);
    }
    // a group's heading fits its frame and stands clear of every control's
    if (auto* g = qobject_cast<QGroupBox*>(c); g && !g->title().isEmpty()) {
      QStyleOptionGroupBox opt;
      opt.initFrom(g);
      opt.text = g->title();
      opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
      const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
      // The heading fails if its trimmed width exceeds the label rectangle the style gives it, or
      // if that rectangle runs past the box's right edge.
      const int need = QFontMetrics(g->font()).horizontalAdvance(g->title().trimmed());
      if (need > label.width() || label.right() > g->width())
        out << QString("%1: heading \"%2\" needs %3 px, has %4").arg(name, g->title()).arg(need).arg(label.width());
      // The label is moved into window coordinates so it can be compared with the geometry of the
      // other boxes.
      const QRect onWindow = label.translated(g->pos());
      for (QWidget* other : w->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other == g || !other->isVisibleTo(w)) continue;
        // another frame's line through the heading
        const QRect frame = other->geometry();
        // The left, right and top lines of every other box are tested, each taken as 2 px wide;
        // the bottom line is not.
        const bool crossed = (onWindow.intersects(QRect(frame.left(), frame.top(), 2, frame.height())) ||
                              onWindow.intersects(QRect(frame.right() - 1, frame.top(), 2, frame.height())) ||
                              onWindow.intersects(QRect(frame.left(), frame.top(), frame.width(), 2)));
        if (crossed) out << QString("%1: heading \"%2\" is crossed by %3").arg(name, g->title(), other->objectName());
      }
    }
    if (auto* cb = qobject_cast<QComboBox*>(c)) {
      // A closed drop-down may be at most 4 px taller than its size hint.
      if (cb->height() > cb->sizeHint().height() + 4)
        out << QString("%1: a closed drop-down %2 px high").arg(name).arg(cb->height());
      // the longest item shows whole when chosen
      if (cb->count() > 0 && cb->width() + 5 < cb->sizeHint().width())
        out << QString("%1: a drop-down %2 px wide needs %3").arg(name).arg(cb->width()).arg(cb->sizeHint().width());
    }
  }
  // the texts a list draws are as high as their letters
  for (auto* dw : w->findChildren<rt::dw::DataWindowControl*>()) {
    const rt::dw::Definition* d = dw->definition();
    if (!d) continue;
    for (const rt::dw::ObjectDef& o : d->objects) {
      if (o.type != rt::dw::ObjType::Text || o.get("visible", "1") == "0" || o.get("text").isEmpty()) continue;
      // The font is taken for row 0 at 96 dpi, the resolution the pixel comparisons assume.
      const QFontMetrics textFm(rt::dw::objectFont(o, *dw, 0, 96));
      const QRect ink = textFm.tightBoundingRect(o.get("text"));
      // a one-line text of a form (lists size their headers to their columns) fits its width
      const int wide = rt::Window::unitsToPixelsX(o.getInt("width"));
      // Only single-line texts of freeform forms are checked against the width converted from
      // units, with 1 px to spare.
      if (d->style == rt::dw::Style::Freeform && !o.get("text").contains('\n') &&
          textFm.horizontalAdvance(o.get("text")) > wide + 1)
        out << QString("%1.%2.%3: \"%4\" is %5 px wide in %6")
                   .arg(win, dw->objectName(), o.name, o.get("text"))
                   .arg(textFm.horizontalAdvance(o.get("text")))
                   .arg(wide);
      // The ink may be at most a quarter of the height property plus 1; a height of 64 allows 17
      // px.
      if (ink.height() > o.getInt("height") / 4 + 1)
        out << QString("%1.%2.%3: \"%4\" is %5 px high in %6")
                   .arg(win, dw->objectName(), o.name, o.get("text"))
                   .arg(ink.height())
                   .arg(o.getInt("height") / 4);
    }
  }
  // calendars shown on demand show every day when they appear
  for (QCalendarWidget* cal : w->findChildren<QCalendarWidget*>()) {
    // Calendars are looked for at any depth, even hidden ones, since they appear on demand.
    const QSize need = cal->minimumSizeHint();
    if (cal->width() < need.width() || cal->height() < need.height())
      out << QString("%1.%2: a calendar of %3x%4 needs %5x%6")
                 .arg(win, cal->objectName())
                 .arg(cal->width())
                 .arg(cal->height())
                 .arg(need.width())
                 .arg(need.height());
    if (!w->rect().contains(cal->geometry()))
      out << QString("%1.%2: calendar outside the window").arg(win, cal->objectName());
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    for (size_t j = i + 1; j < shown.size(); ++j) {
      if (isBox(shown[i]) || isBox(shown[j])) continue;
      QRect both = shown[i]->geometry() & shown[j]->geometry();
      // Overlaps of at most 1 px in either direction are not reported, so controls that share an
      // edge line pass.
      if (both.width() > 1 && both.height() > 1)
        out << QString("%1: %2 and %3 overlap").arg(win, shown[i]->objectName(), shown[j]->objectName());
    }
  }
  return out;
}

// On a real screen (under Xvfb) the picture is of the whole screen with the window centred.
void save(QWidget* w) {
  QByteArray dir = qgetenv("POINTS_SHOTS");
  // Nothing is saved unless POINTS_SHOTS is set; the folder is created if missing.
  if (dir.isEmpty()) return;
  QDir().mkpath(QString::fromLocal8Bit(dir));
  const QString file = QString::fromLocal8Bit(dir) + "/" + w->objectName() + ".png";
  QScreen* screen = QGuiApplication::primaryScreen();
  // Off X11, or without a screen, only the widget itself is grabbed.
  if (QGuiApplication::platformName() != "xcb" || !screen) {
    w->grab().save(file);
    return;
  }
  w->move(screen->geometry().center() - w->rect().center());
  w->raise();
  w->activateWindow();
  // Events are pumped for 300 ms so the raised window is drawn before the whole screen, window 0,
  // is grabbed.
  testsupport::pump(300);
  screen->grabWindow(0).save(file);
}

// Controls that a window shows only in some states: the lunar-birthday marker.
const std::pair<QString, QString> kShownInSomeStates[] = {{"w_usepoint", "st_srlx"}};

class Layout : public desktop_test::Desktop {};
}  // namespace

TEST_F(Layout, NamedFacesResolveToTheDeliveredFaces) {
  const std::pair<const char*, const char*> faces[] = {{"宋体", "Noto Serif CJK SC"},
                                                       {"新宋体", "Noto Serif CJK SC"},
                                                       {"隶书", "AR PL UKai CN"},
                                                       {"Tahoma", "Liberation Sans"},
                                                       {"Arial", "Liberation Sans"}};
  // Each face must resolve through font substitution to the installed family; a mismatch names the
  // script that installs the fonts.
  for (auto [face, installed] : faces)
    EXPECT_EQ(QFontInfo(QFont(QString::fromUtf8(face))).family(), QString::fromUtf8(installed))
        << face << ": run scripts/install-deps";
}

TEST_F(Layout, EveryRegisteredWindowIsWholeAndReadable) {
  QStringList all;
  int checked = 0;
  for (const QString& name : rt::registeredWindows()) {
    std::unique_ptr<rt::Window> w(rt::createWindow(name));
    ASSERT_TRUE(w) << name.toStdString();
    // The window is shown and events processed so its layout has settled before it is measured.
    w->show();
    QCoreApplication::processEvents();
    // Faults from every window are gathered and reported together at the end, rather than stopping
    // at the first.
    all << faults(w.get());
    save(w.get());
    // controls shown only in some states, checked (and pictured) as they are then
    for (const auto& [window, control] : kShownInSomeStates) {
      if (name != window) continue;
      auto* c = w->findChild<QWidget*>(control);
      EXPECT_NE(c, nullptr) << (window + "." + control).toStdString();
      if (!c) continue;
      c->show();
      all << faults(w.get());
      save(w.get());
      c->hide();
    }
    w->hide();  // as a closing window is, before it goes
    QCoreApplication::processEvents();
    ++checked;
  }
  // Requiring more than 40 windows keeps an empty or partial registry from passing.
  EXPECT_GT(checked, 40);
  EXPECT_TRUE(all.isEmpty()) << all.join("\n").toStdString();
}

TEST_F(Layout, MainWindowOpenedFitsAndShowsItsTexts) {
  class main* w = openMain();
  ASSERT_TRUE(w);
  QStringList found = faults(w);
  EXPECT_TRUE(found.isEmpty()) << found.join("\n").toStdString();
  // The main window must also offer no maximize button.
  EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
  save(w);
}

TEST_F(Layout, QtOwnTextsSpeakChinese) {
  // Qt's own translations must be loaded: the locale is Chinese, the dialog and button texts
  // differ from English, and month names are Chinese.
  EXPECT_EQ(QLocale().language(), QLocale::Chinese);
  EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
  EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
  QCalendarWidget cal;
  EXPECT_EQ(cal.locale().monthName(1), "一月");
}

TEST_F(Layout, ListHeadersShowTextsNeverInternalNames) {
  rt::dw::DataWindowControl dw(nullptr, "dw_1");
  ASSERT_EQ(dw.setDataObject("d_allcardmsgnew"), 1);
  QAbstractItemModel* m = dw.itemView()->model();
  // The birthday column's heading must read 生日.
  EXPECT_EQ(m->headerData(dw.model()->sectionOf("c_birthday"), Qt::Horizontal).toString(), "生日");
  for (int s = 0; s < m->columnCount(); ++s) {
    const QString header = m->headerData(s, Qt::Horizontal).toString();
    EXPECT_FALSE(header.isEmpty()) << s;
    // Each header must be non-empty, and Describe must answer "!" when the header is asked for as
    // a column's type, which is what this test takes to mean that it is no internal name.
    EXPECT_EQ(dw.Describe(header + ".type"), "!") << header.toStdString();
  }
}
