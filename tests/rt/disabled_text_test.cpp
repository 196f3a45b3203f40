// A disabled text, label or field reads on whatever ground it is drawn, grey windows and blue
// ones, white fields and dark ones: its text stands out from its ground by 3:1 at least, yet is
// drawn in another colour than when enabled; the colours a window gives its controls stay.
// Looked at in the pixels of grabs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <memory>

#include "rt/controls.h"
#include "rt/window.h"
#include "support/ink.h"

namespace {

using testsupport::contrast;
using testsupport::Ink;
using testsupport::inkOf;

// A window of one ground with every kind of control that carries a text, each filled in.
class w_ground : public rt::Window {
 public:
  w_ground(const QColor& text, const QColor& ground, const QColor& labelInk, const QColor& fill)
      : rt::Window("w_ground", rt::WindowKind::Popup) {
    setUnitsSize(2000, 1000);
    rt::setColours(this, text, ground);
    const rt::Look own{"Arial", 12, 400, false, labelInk, ground};
    const rt::Look field{"Arial", 10, 400, false, QColor(), QColor(), fill};
    rt::create<rt::StaticText>(this, "st_plain", "起始日期", {20, 20, 600, 80});
    rt::create<rt::StaticText>(this, "st_own", "已导出:71%", {700, 20, 600, 80}, own);
    rt::create<rt::SingleLineEdit>(this, "sle_plain", "2026-12-13", {20, 120, 600, 90});
    rt::create<rt::SingleLineEdit>(this, "sle_fill", "终止卡号", {700, 120, 600, 90}, field);
    rt::create<rt::CommandButton>(this, "cb_1", "清理积分", {20, 240, 400, 110});
    rt::create<rt::CheckBox>(this, "cbx_1", "农历生日", {20, 380, 600, 80}, {"Tahoma", 9, 400, false, labelInk});
    rt::create<rt::RadioButton>(this, "rb_1", "按卡号清零", {700, 380, 600, 80});
    auto* list = rt::create<rt::DropDownList>(this, "ddlb_1", {20, 500, 600, 400}, field);
    list->AddItem("金卡");
    list->SelectItem(1);
    rt::create<rt::GroupBox>(this, "gb_1", "客户类型", {1400, 20, 500, 600});
  }
};

struct Ground {
  const char* name;
  QColor text, ground, labelInk, fill;
};

const Ground kGrounds[] = {
    {"grey window", Qt::black, QColor(192, 192, 192), Qt::black, QColor()},
    {"blue window, white texts", Qt::white, QColor(73, 155, 228), QColor(255, 255, 0), Qt::white},
    {"blue window, default texts", QColor(), QColor(73, 155, 228), Qt::white, QColor(73, 155, 228)},
    {"white window", Qt::black, Qt::white, QColor(0, 0, 255), QColor(192, 192, 192)},
    {"dark window", Qt::white, QColor(0, 0, 128), Qt::white, QColor(0, 0, 128)},
};

}  // namespace

TEST(DisabledText, StandsOutFromItsGroundAndStillLooksDisabled) {
  const char* controls[] = {"st_plain", "st_own", "sle_plain", "sle_fill", "cb_1", "cbx_1", "rb_1", "ddlb_1", "gb_1"};
  for (const Ground& g : kGrounds) {
    SCOPED_TRACE(g.name);
    w_ground w(g.text, g.ground, g.labelInk, g.fill);
    w.show();
    for (const char* name : controls) {
      SCOPED_TRACE(name);
      auto* c = w.findChild<QWidget*>(name);
      ASSERT_NE(c, nullptr);
      const Ink enabled = inkOf(c);
      c->setEnabled(false);
      const Ink disabled = inkOf(c);
      c->setEnabled(true);
      ASSERT_GT(enabled.pixels, 0);
      ASSERT_GT(disabled.pixels, 0);
      EXPECT_GE(disabled.ratio, 3.0) << "ink " << QColor(disabled.ink).name().toStdString() << " on "
                                     << QColor(disabled.ground).name().toStdString();
      EXPECT_GE(contrast(disabled.ink, enabled.ink), 1.5)
          << "drawn as if enabled: " << QColor(disabled.ink).name().toStdString();
    }
    // the label's own ink and ground, and the window's ground, are as the window gave them
    const Ink own = inkOf(w.findChild<QWidget*>("st_own"));
    EXPECT_EQ(QColor(own.ink), g.labelInk);
    EXPECT_EQ(QColor(own.ground), g.ground);
    EXPECT_EQ(w.grab(QRect(1, 1, 1, 1)).toImage().pixelColor(0, 0), g.ground);
  }
}

// A control disabled before its window first shows, or moved onto another ground after, reads
// there too.
TEST(DisabledText, FollowsTheGroundItIsOn) {
  w_ground w(Qt::black, QColor(192, 192, 192), Qt::black, QColor());
  auto* label = w.findChild<QWidget*>("st_plain");
  auto* edit = w.findChild<QWidget*>("sle_plain");
  label->setEnabled(false);
  edit->setEnabled(false);
  w.show();
  for (QWidget* c : {label, edit}) {
    SCOPED_TRACE(c->objectName().toStdString());
    EXPECT_GE(inkOf(c).ratio, 3.0);
  }
  const QColor blue(73, 155, 228);
  rt::setColours(&w, Qt::white, blue);   // the window's ground changes under the label
  rt::setFill(edit, QColor(0, 0, 128));  // and the edit's fill
  const Ink onBlue = inkOf(label), onDark = inkOf(edit);
  EXPECT_EQ(QColor(onBlue.ground), blue);
  EXPECT_GE(onBlue.ratio, 3.0) << QColor(onBlue.ink).name().toStdString();
  EXPECT_EQ(QColor(onDark.ground), QColor(0, 0, 128));
  EXPECT_GE(onDark.ratio, 3.0) << QColor(onDark.ink).name().toStdString();
}
