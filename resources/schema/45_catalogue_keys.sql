-- Catalogue numbers are unique: the editors' save is refused when a row repeats one.
-- A row without a number (the fuel list's placeholder) is not compared.
CREATE UNIQUE INDEX ux_jfsp_id       ON jfsp (id);
CREATE UNIQUE INDEX ux_jfdhsp_id     ON jfdhsp (id);
CREATE UNIQUE INDEX ux_autopoints_id ON autopoints (id);
CREATE UNIQUE INDEX ux_card_class_id ON card_class (id);
CREATE UNIQUE INDEX ux_car_class_id  ON car_class (id);
CREATE UNIQUE INDEX ux_yuangong_id   ON yuangong (id);
