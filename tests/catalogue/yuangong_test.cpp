#include <gtest/gtest.h>

#include "catalogue_fixture.h"
#include "varnel/catalogue/w_setyuangong.h"

using cattest::Catalogue;

class Employees : public Catalogue {};

TEST_F(Employees, ProposalsCountTableRowsAndRowsAdded) {
  ui->expect("数据库出错");
  on<w_setyuangong>("w_setyuangong", [&](w_setyuangong* w) {
    w->cb_2->click();
    w->cb_2->click();
    EXPECT_EQ(w->dw_1->GetItemString(4, "id"), "00004");
    EXPECT_EQ(w->dw_1->GetItemString(5, "id"), "00005");
    EXPECT_EQ(w->dw_1->GetRow(), 5);
    EXPECT_EQ(w->ins_count, 2);
    EXPECT_FALSE(rt::sqlca().inTransaction());  // the count is committed
    // a failed save leaves the count of added rows
    w->dw_1->SetItem(5, "name", QString(21, QChar('x')));
    w->cb_1->click();
    EXPECT_EQ(scalar("SELECT count(*) FROM yuangong"), "3");
    w->cb_2->click();
    EXPECT_EQ(w->dw_1->GetItemString(6, "id"), "00006");
    // a re-read drops the unsaved rows but not the count
    sql("DELETE FROM yuangong WHERE id = '00003'");
    rt::message().StringParm = "DEL_END";
    EXPECT_TRUE(testsupport::pumpUntil([] { return rt::message().StringParm.isEmpty(); }));
    EXPECT_EQ(w->dw_1->RowCount(), 2);
    w->cb_2->click();
    EXPECT_EQ(w->dw_1->GetItemString(3, "id"), "00006");  // 2 rows + 3 added + 1
  });
  open("w_setyuangong");
}

TEST_F(Employees, ProposalMayRepeatANumberAndGrowsPastFiveDigits) {
  sql("DELETE FROM yuangong WHERE id = '00003'");
  sql("INSERT INTO yuangong (id, name) VALUES ('00004', '钱七')");
  on<w_setyuangong>("w_setyuangong", [&](w_setyuangong* w) {
    w->cb_2->click();
    EXPECT_EQ(w->dw_1->GetItemString(4, "id"), "00004");
    EXPECT_EQ(w->creat_ygid(99995), "99999");
    EXPECT_EQ(w->creat_ygid(99996), "100000");
    EXPECT_EQ(w->creat_ygid(70000), "70004");  // no 16-bit wrap
  });
  open("w_setyuangong");
}

TEST_F(Employees, TypedNumberMustHaveFiveCharactersAndBeFree) {
  on<w_setyuangong>("w_setyuangong", [&](w_setyuangong* w) {
    rt::dw::DataWindowControl* dw = w->dw_1;
    for (const QString bad : {"123", "", "123456"}) {
      SCOPED_TRACE(bad.toStdString());
      ui->expect("错误信息", "员工号必须等于5位");
      ui->expect("错误信息", "员工号必须等于5位");  // again when the row would change
      EXPECT_EQ(dw->userEdit(1, 1, bad), -1);       // refused, the focus stays
      EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
      EXPECT_TRUE(dw->editPending());
      EXPECT_EQ(dw->SetRow(2), -1);
      EXPECT_EQ(dw->GetItemString(1, "id"), "00001");
      dw->SetText("00001");  // back to its own number
      EXPECT_EQ(dw->AcceptText(), 1);
    }
    ui->expect("错误信息", "当前ID号与第2条记录的ID号重复");
    EXPECT_EQ(dw->userEdit(1, 1, "00002"), 1);  // refused, the focus may move on
    EXPECT_EQ(dw->GetItemString(1, "id"), "00001");
    EXPECT_EQ(dw->SetRow(3), 1);
    // compared as text: letters and a number that is equal only as a number pass
    EXPECT_EQ(dw->userEdit(1, 1, "abcde"), 1);
    EXPECT_EQ(dw->userEdit(2, 1, "0002 "), 1);
    EXPECT_EQ(dw->GetItemString(2, "id"), "0002 ");
    // the name is taken as typed, twice the same too
    EXPECT_EQ(dw->userEdit(3, 2, "张三"), 1);
    EXPECT_EQ(dw->userEdit(3, 2, ""), 1);
  });
  open("w_setyuangong");
  EXPECT_TRUE(ui->allShown());
}

TEST_F(Employees, EveryLevelSavesAndTheListIsAnswered) {
  g_lev = "1";
  g_oprid = "0001";
  ui->expect("提示信息", "提交成功!");
  on<w_setyuangong>("w_setyuangong", [&](w_setyuangong* w) {
    w->cb_2->click();
    w->dw_1->SetItem(4, "name", QString("赵六"));
    w->cb_1->click();
  });
  EXPECT_TRUE(open("w_setyuangong"));
  EXPECT_EQ(rt::message().StringParm, "SET_OK");
  EXPECT_EQ(rows("SELECT id || name FROM yuangong ORDER BY id DESC"), "00004赵六;00003王五;00002李四;00001张三");
}
