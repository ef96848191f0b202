// The events that carry the core's reports to the interface thread.
//
// A message posted by the core (MessageSink::Post) travels as a MessageEvent
// to the window it is for; log lines and status texts, which the core reports
// on any thread while it holds the document's log lock, only post a
// LogChanged or StatusText event there, so that they are handled on the
// interface thread after every lock is released. Qt drops the events still
// queued for a window that is destroyed. Built on any thread, handled on the
// interface thread.
#pragma once

#include <QEvent>

#include "document/message_sink.h"

namespace kv::ui {

inline constexpr QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::User + 0x5E);
inline constexpr QEvent::Type kLogChangedEvent = static_cast<QEvent::Type>(QEvent::User + 0x5F);
inline constexpr QEvent::Type kStatusTextEvent = static_cast<QEvent::Type>(QEvent::User + 0x60);
inline constexpr QEvent::Type kStartEvent = static_cast<QEvent::Type>(QEvent::User + 0x61);

class MessageEvent final : public QEvent {
 public:
  MessageEvent(const Message& message, Route route) : QEvent(kMessageEvent), message_(message), route_(route) {}
  const Message& GetMessage() const { return message_; }
  Route GetRoute() const { return route_; }

 private:
  Message message_;
  Route route_;
};

}  // namespace kv::ui
