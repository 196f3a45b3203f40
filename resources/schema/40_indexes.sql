-- Lookup speed only: nothing relies on these for uniqueness.
CREATE INDEX ix_sell_user_id    ON sell_user (id);
CREATE INDEX ix_lsz_rq          ON lsz (rq);
CREATE INDEX ix_lsz_user_id_rq  ON lsz (user_id, rq);
CREATE INDEX ix_lsz_tsncode_lsh ON lsz (tsncode, lsh);
