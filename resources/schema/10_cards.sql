-- Customers, their cards and the transaction journal.
--
-- Types follow the connection's dialect, so that a table the program
-- re-creates comes out exactly like the one delivered here:
--   counter            INTEGER PRIMARY KEY AUTOINCREMENT
--   byte, long, int    INTEGER
--   currency, decimal  NUMERIC (read back as exact decimals)
--   datetime           TEXT 'yyyy-mm-dd hh:mm:ss'
--   text(n)            TEXT COLLATE NOCASE CHECK(length(col) <= n)
--   text, memo         TEXT COLLATE NOCASE

CREATE TABLE sell_user (
  id           TEXT COLLATE NOCASE CHECK(length(id) <= 25),
  name         TEXT COLLATE NOCASE CHECK(length(name) <= 10),
  xb           TEXT COLLATE NOCASE CHECK(length(xb) <= 2),
  nl           INTEGER,
  zz           TEXT COLLATE NOCASE CHECK(length(zz) <= 50),
  dw           TEXT COLLATE NOCASE CHECK(length(dw) <= 40),
  bm           TEXT COLLATE NOCASE,
  cphm         TEXT COLLATE NOCASE CHECK(length(cphm) <= 40),
  gddh         TEXT COLLATE NOCASE CHECK(length(gddh) <= 20),
  shouji       TEXT COLLATE NOCASE CHECK(length(shouji) <= 50),
  shengri      TEXT,
  yxyg         TEXT COLLATE NOCASE,
  jfcs         INTEGER,
  scye         NUMERIC,
  ye           NUMERIC,
  khrq         TEXT,
  scfsrq       TEXT,
  valid        TEXT,
  bz           INTEGER,
  zjlx         TEXT COLLATE NOCASE CHECK(length(zjlx) <= 25),
  zjhm         TEXT COLLATE NOCASE CHECK(length(zjhm) <= 25),
  srlx         TEXT COLLATE NOCASE CHECK(length(srlx) <= 4),
  changshengri TEXT,
  jyklx        TEXT COLLATE NOCASE CHECK(length(jyklx) <= 16),
  khlx         TEXT COLLATE NOCASE CHECK(length(khlx) <= 16),
  khjg         INTEGER,
  qtxx         TEXT COLLATE NOCASE
);
-- One row per card number.
CREATE UNIQUE INDEX ux_sell_user_id ON sell_user (id);

-- The journal, column for column as the system initialisation creates it.
CREATE TABLE lsz (
  lsh          INTEGER PRIMARY KEY AUTOINCREMENT,
  rq           TEXT NOT NULL,
  tsncode      INTEGER,
  user_id      TEXT COLLATE NOCASE CHECK(length(user_id) <= 6) NOT NULL,
  user_name    TEXT COLLATE NOCASE CHECK(length(user_name) <= 10) NOT NULL,
  user_dw      TEXT COLLATE NOCASE CHECK(length(user_dw) <= 40),
  user_cphm    TEXT COLLATE NOCASE CHECK(length(user_cphm) <= 40),
  petrolfse    NUMERIC,
  petrolliters NUMERIC,
  petrolPrice  NUMERIC,
  fse          NUMERIC,
  ye           NUMERIC,
  bz           INTEGER,
  jfsp         TEXT COLLATE NOCASE CHECK(length(jfsp) <= 40),
  dgy          TEXT COLLATE NOCASE CHECK(length(dgy) <= 20),
  jfdhsp       TEXT COLLATE NOCASE CHECK(length(jfdhsp) <= 40),
  yhje         NUMERIC,
  unit         INTEGER,
  beiyong1     TEXT COLLATE NOCASE CHECK(length(beiyong1) <= 40),
  beiyong2     TEXT COLLATE NOCASE CHECK(length(beiyong2) <= 40),
  beiyong3     TEXT COLLATE NOCASE CHECK(length(beiyong3) <= 40)
);

-- Journal archive: the posting copies by position, so the order matters.
-- jfdhsp is as wide as the journal's, so that no journal row can make the
-- archive copy fail.
CREATE TABLE his_lsz (
  lsh       INTEGER,
  rq        TEXT,
  tsncode   INTEGER,
  user_id   TEXT COLLATE NOCASE CHECK(length(user_id) <= 6),
  user_name TEXT COLLATE NOCASE CHECK(length(user_name) <= 10),
  fse       NUMERIC,
  ye        NUMERIC,
  bz        INTEGER,
  jfsp      TEXT COLLATE NOCASE CHECK(length(jfsp) <= 40),
  dgy       TEXT COLLATE NOCASE CHECK(length(dgy) <= 40),
  jfdhsp    TEXT COLLATE NOCASE CHECK(length(jfdhsp) <= 40),
  beiyong1  TEXT COLLATE NOCASE CHECK(length(beiyong1) <= 40),
  beiyong2  TEXT COLLATE NOCASE CHECK(length(beiyong2) <= 40),
  beiyong3  TEXT COLLATE NOCASE CHECK(length(beiyong3) <= 40)
);
