// The three send buttons of the SMS window.
#include "platform/sms/sms.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/sms/sms_code.h"
#include "varnel/sms/sms_results.h"
#include "varnel/sms/w_sms.h"

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }
// Every SkMultiSend call passes this content type. kBatch is the number of numbers per request in
// cb_3_clicked's non-salutation branch.
constexpr std::int32_t icontenttype = 101;
constexpr int kBatch = 50;

// Closes the result files; a file that could not be made or written is reported.
void finish(sms_results& files) {
  // Errors from creating or writing the files are reported together, once, when the files are
  // closed.
  if (!files.close()) rt::MessageBox(u("写结果文件失败"), files.error(), rt::Icon::StopSign);
}

// The first content check; false ends the send (with its box shown).
bool first_check(const QString& text, sms_buffers& b) {
  b.reset_error();
  const std::int32_t ret = sms::client().SkCheckContent(text, b.aerrortext);
  // Any return code above 10000 is reported as not logged in, a login timeout or a network fault.
  // Other nonzero codes show the platform's error text followed by the code.
  if (ret > 10000) {
    rt::MessageBox(u("发送短信失败"), u("短信用户未登录或登录超时！或网络故障！返回错误码：") + QString::number(ret));
    return false;
  }
  if (ret != 0) {
    rt::MessageBox(u("短信内容非法！"), b.aerrortext + QString::number(ret));
    return false;
  }
  return true;
}

// The second content check only reports a refusal.
void second_check(const QString& text, sms_buffers& b) {
  b.reset_error();
  // A refusal here shows the text but does not stop the send that follows.
  if (sms::client().SkCheckContent(text, b.aerrortext) != 0) rt::MessageBox(u("短信内容非法！"), b.aerrortext);
}

std::int32_t send(sms_buffers& b, const QString& v_attime, const QString& list, const QString& v_msg) {
  // Each request starts from freshly prepared lists, so one request's results cannot leak into the
  // next.
  b.reset_lists();
  return sms::client().SkMultiSend(icontenttype, v_attime, "", list, v_msg, b.succ_buf, b.fail_buf, b.succ_buf_size,
                                   b.fail_buf_size);
}

void send_failed(std::int32_t ret) { rt::MessageBox(u("发送短信失败！"), sms_code(ret)); }
}  // namespace

// Typed numbers: one request with every number.
void w_sms::cb_8_clicked() {
  rt::Hourglass wait;
  sms_results files;
  sms_buffers b;
  b.reset_lists();
  b.reset_error();
  const QString numbers = boxText(ie_2), text = boxText(ie_1);
  if (rt::Trim(numbers).isEmpty()) {
    rt::MessageBox(u("提示！"), u("没有可发送的手机信息！"));
    return finish(files);
  }
  if (rt::Trim(text).isEmpty()) {
    rt::MessageBox(u("提示！"), u("没有可发送的短信信息！"));
    return finish(files);
  }
  if (!first_check(text, b)) return finish(files);
  const QString v_attime = cbx_4->isChecked() ? rt::Trim(sle_1->text()) : QString();
  second_check(text, b);
  // The trimmed box text goes out as a single CR LF-separated number list in one request.
  const std::int32_t ret = send(b, v_attime, rt::Trim(numbers), rt::Trim(text));
  // The lists are written even when ret is nonzero, before the failure is reported.
  files.write(b.succ_buf, b.fail_buf);
  finish(files);
  if (ret != 0) return send_failed(ret);
  query_balance();
  rt::MessageBox(u("提示！"), u("发送短信完成！"));
}

// Chosen customers: batches of at most 50 numbers, or one request per customer with
// a salutation.
void w_sms::cb_3_clicked() {
  rt::Hourglass wait;
  sms_results files;
  sms_buffers b;
  b.reset_lists();
  b.reset_error();
  const int i_num = mle_shouji->count();
  if (i_num == 0) {
    rt::MessageBox(u("提示！"), u("没有可发送的手机信息！"));
    return finish(files);
  }
  const QString text = boxText(mle_sms);
  // On this page the content is checked before the empty-text check, and there is no second check.
  if (!first_check(text, b)) return finish(files);
  if (rt::Trim(text).isEmpty()) {
    rt::MessageBox(u("提示！"), u("没有可发送的短信信息！"));
    return finish(files);
  }
  QString list_shouji_tmp;
  const QString v_attime = cbx_date->isChecked() ? rt::Trim(sle_date->text()) : QString();
  const bool salute = cbx_3->isChecked();
  // Batch example: 120 customers send at i = 50, 100 and 120, with 50, 50 and 20 numbers. In
  // salutation mode each customer is a separate request, and the lists of a failing request are
  // not written.
  for (int i = 1; i <= i_num; ++i) {
    const sms_recipient r = sms_recipient::split(mle_shouji->item(i - 1)->text());
    if (salute) {
      const std::int32_t ret = send(b, v_attime, r.shouji, r.salutation() + rt::Trim(text));
      if (ret != 0) {
        finish(files);
        return send_failed(ret);
      }
      files.write(b.succ_buf, b.fail_buf);
    } else {
      list_shouji_tmp += r.shouji + "\r\n";
      if (i % kBatch != 0 && i != i_num) continue;
      const std::int32_t ret = send(b, v_attime, list_shouji_tmp, rt::Trim(text));
      files.write(b.succ_buf, b.fail_buf);
      if (ret != 0) {
        finish(files);
        return send_failed(ret);
      }
      list_shouji_tmp.clear();
    }
  }
  finish(files);
  query_balance();
  rt::MessageBox(u("提示！"), u("发送短信完成！"));
}

// Birthday customers: one request per chosen customer.
void w_sms::cb_7_clicked() {
  rt::Hourglass wait;
  sms_results files;
  sms_buffers b;
  b.reset_lists();
  b.reset_error();
  const int i_num = lb_shouji->count();
  if (i_num == 0) {
    rt::MessageBox(u("提示！"), u("没有可发送的手机信息！"));
    return finish(files);
  }
  const QString text = boxText(ie_shengrisms);
  if (rt::Trim(text).isEmpty()) {
    rt::MessageBox(u("提示！"), u("没有可发送的短信信息！"));
    return finish(files);
  }
  if (!first_check(text, b)) return finish(files);
  const QString v_attime = cbx_date1->isChecked() ? rt::Trim(sle_date1->text()) : QString();
  second_check(text, b);
  for (int i = 1; i <= i_num; ++i) {
    const sms_recipient r = sms_recipient::split(lb_shouji->item(i - 1)->text());
    // The salutation box is read for each recipient, and each request carries a single number.
    const QString v_msg = cbx_2->isChecked() ? r.salutation() + rt::Trim(text) : rt::Trim(text);
    const std::int32_t ret = send(b, v_attime, r.shouji, v_msg);
    files.write(b.succ_buf, b.fail_buf);
    if (ret != 0) {
      finish(files);
      return send_failed(ret);
    }
  }
  finish(files);
  query_balance();
  rt::MessageBox(u("提示！"), u("发送短信完成！"));
}
