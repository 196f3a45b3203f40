-- Work tables, statistics, settlement accounts and SMS result texts.

-- Birthday work table, as the main window re-creates it.
CREATE TABLE shengri_tmp (
  id      TEXT COLLATE NOCASE CHECK(length(id) <= 6),
  name    TEXT COLLATE NOCASE CHECK(length(name) <= 10),
  xb      TEXT COLLATE NOCASE CHECK(length(xb) <= 2),
  gddh    TEXT COLLATE NOCASE CHECK(length(gddh) <= 20),
  shouji  TEXT COLLATE NOCASE CHECK(length(shouji) <= 50),
  shengri TEXT,
  scye    NUMERIC,
  ye      NUMERIC,
  srlx    TEXT COLLATE NOCASE CHECK(length(srlx) <= 4),
  syts    INTEGER
);
CREATE UNIQUE INDEX idx_shengri ON shengri_tmp (id);

-- Per-card period statistics, as the customer query re-creates it.
CREATE TABLE tjcardmsg_tmp (
  user_id     TEXT COLLATE NOCASE CHECK(length(user_id) <= 6) NOT NULL,
  user_name   TEXT COLLATE NOCASE CHECK(length(user_name) <= 10) NOT NULL,
  user_gddh   TEXT COLLATE NOCASE CHECK(length(user_gddh) <= 20),
  user_shouji TEXT COLLATE NOCASE CHECK(length(user_shouji) <= 20),
  user_jfcs   INTEGER,
  user_ljjf   NUMERIC,
  user_jfye   NUMERIC,
  user_khrq   TEXT,
  user_bz     INTEGER
);
CREATE UNIQUE INDEX idx_tjcardmsg ON tjcardmsg_tmp (user_id);

-- One-row period statistics of the main window.
CREATE TABLE tongji_tmp (
  jffse_all  NUMERIC,
  jfye_all   NUMERIC,
  jffse      NUMERIC,
  petrolfse  NUMERIC,
  jfsye      NUMERIC,
  jffsbs_all INTEGER,
  jfsybs_all INTEGER,
  jffsbs     INTEGER,
  jfsybs     INTEGER,
  jfkhs_all  INTEGER,
  jfxhe_all  INTEGER,
  jfkhs      INTEGER,
  jfxhs      INTEGER,
  xhqcjf_all NUMERIC,
  xhqcjf     NUMERIC,
  start_date TEXT COLLATE NOCASE CHECK(length(start_date) <= 10),
  end_date   TEXT COLLATE NOCASE CHECK(length(end_date) <= 10),
  yhje       NUMERIC,
  czy        TEXT COLLATE NOCASE CHECK(length(czy) <= 10)
);

-- Salesperson statistics. A new row holds 0 in every figure; dgy takes
-- every salesperson name the journal can hold.
CREATE TABLE dgtj (
  dgy    TEXT COLLATE NOCASE CHECK(length(dgy) <= 20),
  khs    INTEGER DEFAULT 0,
  ffjfcs INTEGER DEFAULT 0,
  ffjfe  NUMERIC DEFAULT 0,
  syjfcs INTEGER DEFAULT 0,
  syjfe  NUMERIC DEFAULT 0
);

-- Settlement accounts, the snapshot of the last posting and the account
-- history. Rows pass between the three with INSERT ... SELECT *, so the
-- three keep the same columns in the same order.
CREATE TABLE sell_js (
  kmh   TEXT COLLATE NOCASE CHECK(length(kmh) <= 10),
  kmmc  TEXT COLLATE NOCASE CHECK(length(kmmc) <= 40),
  ycye  NUMERIC,
  yfse  NUMERIC,
  scye  NUMERIC,
  bqfse NUMERIC,
  ye    NUMERIC,
  rq    TEXT
);

CREATE TABLE sell_kmye (
  kmh   TEXT COLLATE NOCASE CHECK(length(kmh) <= 10),
  kmmc  TEXT COLLATE NOCASE CHECK(length(kmmc) <= 40),
  ycye  NUMERIC,
  yfse  NUMERIC,
  scye  NUMERIC,
  bqfse NUMERIC,
  ye    NUMERIC,
  rq    TEXT
);

CREATE TABLE sell_kmmxz (
  kmh   TEXT COLLATE NOCASE CHECK(length(kmh) <= 10),
  kmmc  TEXT COLLATE NOCASE CHECK(length(kmmc) <= 40),
  ycye  NUMERIC,
  yfse  NUMERIC,
  scye  NUMERIC,
  bqfse NUMERIC,
  ye    NUMERIC,
  rq    TEXT
);

-- Goods lines of the stored-value payment.
CREATE TABLE sell_temp (
  id        INTEGER PRIMARY KEY AUTOINCREMENT,
  unitprice NUMERIC,
  sell_num  NUMERIC
);

-- Texts of the SMS platform's result codes.
CREATE TABLE sms_code (
  code    INTEGER,
  message TEXT COLLATE NOCASE
);
