#pragma once
// What the writer has to tell the operator. The writer shows nothing itself: each message goes,
// in order and at the moment it arises, to the sink its caller set (the export entry shows
// each in a box). Without a sink the message is dropped and only the result says it failed.
#include <QString>
#include <functional>

struct n_xls_message {
  enum class Icon { Information, StopSign };
  QString title;
  QString text;
  Icon icon = Icon::StopSign;
};
using n_xls_message_sink = std::function<void(const n_xls_message&)>;

// Hands one message to the sink, when there is one.
inline void n_xls_tell(const n_xls_message_sink& sink, const QString& title, const QString& text,
                       n_xls_message::Icon icon = n_xls_message::Icon::StopSign) {
  if (sink) sink({title, text, icon});
}
