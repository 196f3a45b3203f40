#pragma once
// The application object: creates the standard objects, fixes the paths,
// connects to the database and opens the login window.
#include <QString>

class varnel {
 public:
  void create();
  // Returns true when the login window was opened.
  bool open(const QString& commandline);
  void destroy();
  QString appName;
};

namespace rt {
class Transaction;
}

// After the start's CONNECT on `t`: true when the connection stands and the file is a sound
// database of this system. Otherwise the connection is ended and the operator told why: the
// busy text when another station held the file, the connection-failure box for anything else.
bool connected_and_sound(rt::Transaction& t);

// Shows why sqlca could not connect (at start-up, or connecting again after a file swap).
void connect_error();
// Shows the last database error of sqlca (negative SQLCode only); returns 0.
int sql_error();

// Focus moves: when the key is down, one synthesised Tab stroke; 1 when sent.
int on_udownarrow();
int on_rleftarrow();
int on_enterdown();

// Brings an older database up to the current columns, all or none: 0, or -1 when the upgrade
// failed (nothing of it stored). Then runs the steps the subsystems registered.
int check_table();

// A start-up upgrade step a subsystem brings for its own tables: run after the columns and the
// unique card numbers, in the order registered. Declared as a static object beside the step.
struct RegisterUpgradeStep {
  explicit RegisterUpgradeStep(void (*step)());
};
