-- System parameters, operators and the catalogues.

-- Exactly one row.
CREATE TABLE xtcs (
  name         TEXT COLLATE NOCASE CHECK(length(name) <= 50),
  current_data TEXT,
  jdbz         TEXT COLLATE NOCASE CHECK(length(jdbz) <= 1),
  hkbz         INTEGER,
  limt_qiyou   INTEGER,
  lint_chaiyou INTEGER,
  jbbz         TEXT COLLATE NOCASE CHECK(length(jbbz) <= 1)
);

CREATE TABLE oper (
  id     TEXT COLLATE NOCASE CHECK(length(id) <= 6),
  name   TEXT COLLATE NOCASE CHECK(length(name) <= 10),
  passwd TEXT COLLATE NOCASE,
  kkdate TEXT,
  lev    TEXT COLLATE NOCASE CHECK(length(lev) <= 1),
  flag   TEXT COLLATE NOCASE CHECK(length(flag) <= 1),
  prems  TEXT COLLATE NOCASE CHECK(length(prems) <= 25)
);

CREATE TABLE autopoints (
  id        INTEGER,
  class     TEXT COLLATE NOCASE CHECK(length(class) <= 1),
  org       NUMERIC,
  chang     NUMERIC,
  weishu    TEXT COLLATE NOCASE CHECK(length(weishu) <= 1),
  cardclass TEXT COLLATE NOCASE CHECK(length(cardclass) <= 10)
);

CREATE TABLE card_class (
  id         INTEGER,
  card_class TEXT COLLATE NOCASE CHECK(length(card_class) <= 10)
);

CREATE TABLE car_class (
  id         INTEGER,
  card_class TEXT COLLATE NOCASE CHECK(length(card_class) <= 10),
  car_class  TEXT COLLATE NOCASE CHECK(length(car_class) <= 10)
);

-- id may be left out: the clear function's placeholder row has none.
CREATE TABLE jfsp (
  id          INTEGER,
  jfsp        TEXT COLLATE NOCASE CHECK(length(jfsp) <= 50),
  petrolprice NUMERIC,
  frist       INTEGER,
  jfspsl      INTEGER
);

CREATE TABLE jfdhsp (
  id      INTEGER,
  jfdhsp  TEXT COLLATE NOCASE CHECK(length(jfdhsp) <= 20),
  limter  INTEGER,
  userd   INTEGER,
  points  NUMERIC,
  frist   INTEGER,
  dhspsl  INTEGER
);

CREATE TABLE yuangong (
  id   TEXT COLLATE NOCASE CHECK(length(id) <= 5),
  name TEXT COLLATE NOCASE CHECK(length(name) <= 20)
);

-- Pick lists: each as wide as the column whose texts it remembers.
CREATE TABLE dgy (
  dgy   TEXT COLLATE NOCASE CHECK(length(dgy) <= 20),
  frist INTEGER
);

CREATE TABLE sell_dw (
  dw TEXT COLLATE NOCASE CHECK(length(dw) <= 40)
);

CREATE TABLE sell_zz (
  jtzz TEXT COLLATE NOCASE CHECK(length(jtzz) <= 50)
);
