-- Rows the delivered file starts with.

-- The merchant name is meant to be changed at first use. jdbz: birthdays
-- three days ahead; hkbz 0: cards are swiped; daily limits in yuan.
INSERT INTO xtcs (name, current_data, jdbz, hkbz, limt_qiyou, lint_chaiyou, jbbz)
VALUES ('请修改商户名称', '2000-01-01 00:00:00', '3', 0, 5000, 10000, NULL);

-- The built-in administrator.
INSERT INTO oper (id, name, passwd, kkdate, lev, flag, prems)
VALUES ('9999', '系统管理员', '9999', '2000-01-01 00:00:00', '9', '0', '1111111');

-- The three settlement accounts, as they stand before the first settlement.
INSERT INTO sell_kmye (kmh, kmmc, ycye, yfse, scye, bqfse, ye, rq) VALUES
  ('101', '使用积分', 0, 0, 0, 0, 0, '2000-01-01 00:00:00'),
  ('102', '积分余额', 0, 0, 0, 0, 0, '2000-01-01 00:00:00'),
  ('200', '发放积分', 0, 0, 0, 0, 0, '2000-01-01 00:00:00');
INSERT INTO sell_js SELECT * FROM sell_kmye;

-- Result codes of the SMS platform. Codes above 10000 are network
-- failures and never looked up here.
INSERT INTO sms_code (code, message) VALUES
  (0,  '操作成功！'),
  (-1, '未知错误！'),
  (1,  '用户名或密码错误！'),
  (2,  '账户已停用！'),
  (3,  '账户余额不足！'),
  (4,  '短信内容含有非法字符！'),
  (5,  '短信内容过长！'),
  (6,  '手机号码格式错误！'),
  (7,  '手机号码数量超过上限！'),
  (8,  '定时发送时间格式错误！'),
  (9,  '尚未登录短信平台！'),
  (10, '登录已过期，请重新登录！'),
  (11, '服务器忙，请稍后再试！');
