#include "varnel/catalogue/catalogue_delete.h"

#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/outcome.h"
#include "varnel/catalogue/catalogue_rules.h"

namespace {
const rt::Look kEdit{"Arial", 10};
const rt::Look kPrompt{"新宋体", 11, 400, false, QColor(255, 255, 0)};
}  // namespace

catalogue_delete::catalogue_delete(const Member& m) : rt::Window(m.name, rt::WindowKind::Response), m_(m) {
  setWindowTitle(m_.title);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setUnitsSize(m_.size.width(), m_.size.height());
  rt::setColours(this, QColor(), QColor(73, 155, 228));

  // created in the order OK, cancel, edit, prompt, frame
  p_2 = rt::create<rt::PictureButton>(this, "p_2", "image\\lt_button.gif", {m_.ok.x(), m_.ok.y(), 297, 92});
  p_1 = rt::create<rt::PictureButton>(this, "p_1", "image\\lt_exit.gif", {m_.cancel.x(), m_.cancel.y(), 297, 92});
  sle_1 = rt::create<rt::SingleLineEdit>(this, "sle_1", m_.sle, kEdit);
  st_1 = rt::create<rt::StaticText>(this, "st_1", m_.prompt, m_.st, kPrompt);
  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", m_.gb);

  for (rt::PictureButton* p : {p_2, p_1}) p->setFocusPolicy(Qt::ClickFocus);  // no focus image, no Enter action
  gb_1->setFocusPolicy(Qt::NoFocus);
  gb_1->lower();

  connect(sle_1, &rt::SingleLineEdit::modified, this, &catalogue_delete::sle_1_modified);
  connect(p_2, &rt::PictureButton::clicked, this, &catalogue_delete::p_2_clicked);
  connect(p_1, &rt::PictureButton::clicked, this, &catalogue_delete::p_1_clicked);
}

void catalogue_delete::onOpen() { sle_1->setFocus(); }

QString catalogue_delete::keyText() const { return m_.textKey ? rt::Trim(sle_1->text()) : sle_1->text(); }

bool catalogue_delete::key(bool trimmed, rt::Value& out) const {
  if (m_.textKey) {
    out = trimmed ? rt::Trim(sle_1->text()) : sle_1->text();
    return true;
  }
  // a text that is no 32-bit whole number names no row
  bool ok = false;
  int v = rt::Trim(sle_1->text()).toInt(&ok, 10);
  if (!ok) return false;
  out = v;
  return true;
}

bool catalogue_delete::check(bool trimmed) {
  rt::Value k;
  rt::Found found = rt::Found::None;
  if (key(trimmed, k)) {
    rt::Value id;
    // a number held by several rows is found as well
    found = look_up("SELECT id FROM " + m_.table + " WHERE id = ? LIMIT 1", {k}, {id});
  }
  if (found == rt::Found::Failed) {
    // told by the look-up; the number is neither found nor missing
    sle_1->setFocus();
    return false;
  }
  if (found == rt::Found::None) {
    rt::MessageBox("提示：", m_.notFound);
    sle_1->setFocus();
    sle_1->SelectAll();
    return false;
  }
  return true;
}

void catalogue_delete::sle_1_modified() { check(false); }

void catalogue_delete::p_2_clicked() {
  sle_1->setFocus();
  // the number is checked again as the delete will use it
  if (!check(true)) return;
  rt::Value k;
  key(true, k);
  const QString shown = keyText();
  // the success is told once the COMMIT has gone through
  const Outcome o = catalogue::delete_rows(m_.table, k);
  if (!o.posted()) {
    show_failure(o, rt::Notice{m_.failTitle, m_.prefix + shown + "失败!"});
    return;
  }
  rt::MessageBox("提示：", m_.prefix + shown + "成功!");
  CloseWithReturn("DEL_END");
}

void catalogue_delete::p_1_clicked() { CloseWithReturn("DEL_END"); }
