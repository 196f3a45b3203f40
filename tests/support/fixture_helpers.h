#pragma once
// Small pieces the subsystem fixtures share: the logged-in operator, stand-in windows and
// the roads a user takes between windows.
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

#include "support/fakes/fake_reader.h"
#include "rt/controls.h"
#include "rt/values.h"
#include "rt/window.h"

namespace rt::dw {
class DataWindowControl;
}

class w_sellcard;

namespace testsupport {

// Writes 4 KiB of garbage over the first page of `table` in the database file at `db`,
// which no connection has open.
void damageFirstPageOf(const QString& db, const char* table);

// Operator 0001 (李四, password "1", flag "0") with this level and rights, committed, and
// logged in: g_oprid and g_lev set, g_name too when withName.
void loginOperator(const QString& lev, const rt::Value& prems, bool withName);

// The customer detail view as the query window opens it: the card number as its
// parameter, closed with its exit picture.
void viewCustomerDetails(const QString& id);

// A good swipe of `card` on the fake reader as the swipe dialog takes it: the dialog is
// opened with vg_open_flag `flag` and given its tick; `following` runs in every response
// window opened meanwhile (the window the swipe leads to).
void swipeCard(cardreader::FakeReader& reader, const QString& flag, const QString& card,
               const std::function<void(rt::Window*)>& following);
// Fills the card-issue form for card `cardno` with a complete customer (the salesperson chosen
// when one is given), typing and choosing as the operator does.
void fillIssueForm(w_sellcard* w, const QString& cardno, const QString& salesperson = "00002 李四");

// Types more than `limit` characters into the edit as the operator does: the text stops
// at `limit`. The edit is left empty and unchanged, so leaving it runs no check.
void expectTypingStopsAt(rt::SingleLineEdit* edit, int limit);

// Registers a stand-in under each window name: opened, it adds its name to `log`
// ("name|StringParm" when withParm) and closes.
void registerStandIns(std::initializer_list<const char*> names, QStringList& log, bool withParm);

// The texts of the given list objects (every row, and each one's header title) that the
// grid on screen or its printout cuts, as "object row: text" (row 0: the title). Measured
// in the font the list shows them in and in each face that font may fall back to.
QStringList cutTexts(rt::dw::DataWindowControl& dw, const QStringList& objects);

}  // namespace testsupport
