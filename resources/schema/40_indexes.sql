-- Lookup speed only: nothing relies on these for uniqueness.
CREATE INDEX ix_sell_user_id    ON sell_user (id);
CREATE INDEX ix_lsz_rq          ON lsz (rq);
CREATE INDEX ix_lsz_user_id_rq  ON lsz (user_id, rq);
CREATE INDEX ix_lsz_tsncode_lsh ON lsz (tsncode, lsh);
-- The card search finds a card by number, name or mobile number.
CREATE INDEX ix_sell_user_name   ON sell_user (name);
CREATE INDEX ix_sell_user_shouji ON sell_user (shouji);
-- The main window's totals of the open cards read this instead of every customer row.
CREATE INDEX ix_sell_user_bz_ye  ON sell_user (bz, ye);
-- The points clearing chooses cards by open date or by last transaction date.
CREATE INDEX ix_sell_user_khrq   ON sell_user (khrq);
CREATE INDEX ix_sell_user_scfsrq ON sell_user (scfsrq);
