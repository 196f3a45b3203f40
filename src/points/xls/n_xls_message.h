#pragma once
// What the writer has to tell the operator. The writer shows nothing itself: each notice goes,
// in order and at the moment it arises, to the sink its caller set (the export entry shows
// each in a box). Without a sink the notice is dropped and only the result says it failed.
#include <QString>

#include "rt/notice.h"

using n_xls_message_sink = rt::NoticeSink;

// Hands one notice to the sink, when there is one.
inline void n_xls_tell(const n_xls_message_sink& sink, const QString& title, const QString& text,
                       rt::Icon icon = rt::Icon::StopSign) {
  if (sink) sink({title, text, icon});
}
