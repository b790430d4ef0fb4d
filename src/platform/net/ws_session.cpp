// ws_session.cpp - one connection's frames: reading and checking what the client sends,
// framing a turn's messages into one write, the send threads' hand-over, closing.
#include "platform/net/ws_server_impl.h"

namespace ys {

// Waits for bytes with a read into the session's small buffer: a read that finds the socket
// empty just waits for the next arrival, with no extra system call to re-arm the wait.
void RoomServer::Impl::WaitRead(const std::shared_ptr<Session>& s) {
  s->sock.async_read_some(asio::buffer(s->first), [this, s](error_code ec, size_t n) {
    if (s->dead) return;
    if (ec) return Gone(s);  // end of stream or a socket error
    OnBytes(s, s->first.data(), n, Now());
    if (s->dead) return;
    // A full small buffer may mean more is waiting: read it all now.
    if (n == s->first.size() && !ReadRest(s)) return;
    WaitRead(s);
  });
}

// Reads the rest of what the socket holds; false when the session ended.
bool RoomServer::Impl::ReadRest(const std::shared_ptr<Session>& s) {
  const int fd = s->sock.native_handle();
  for (;;) {
    const ssize_t n = ::recv(fd, readBuf.get(), kReadChunk, 0);
    if (n == 0) {
      Gone(s);  // the peer went away
      return false;
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
      Gone(s);
      return false;
    }
    OnBytes(s, readBuf.get(), static_cast<size_t>(n), Now());
    if (s->dead) return false;
    // A short read emptied the socket; the next arrival wakes the wait.
    if (static_cast<size_t>(n) < kReadChunk) return true;
  }
}

// Handles every whole frame in the bytes that arrived, keeping a partial one for later.
void RoomServer::Impl::OnBytes(const std::shared_ptr<Session>& s, char* data, size_t len, double now) {
  if (s->broken) return;  // only the end of the stream matters now
  if (s->in.empty()) {
    const size_t used = Frames(s, data, len, now);
    if (!s->dead && used < len) s->in.assign(data + used, len - used);
  } else {
    s->in.append(data, len);
    const size_t used = Frames(s, s->in.data(), s->in.size(), now);
    if (s->dead) return;
    s->in.erase(0, used);
    if (s->in.empty() && s->in.capacity() > kKeepCapacity) std::string().swap(s->in);
  }
  if (!s->dead) HoldPartial(s, now);
}

bool RoomServer::Impl::HoldPartial(const std::shared_ptr<Session>& s, double now) {
  const size_t held = s->in.size() + s->message.size();
  partialTotal = partialTotal - s->heldPartial + held;
  s->heldPartial = held;
  if (held == 0) {
    s->partialSince = 0;
    return true;
  }
  if (s->partialSince == 0) s->partialSince = now;
  if (partialTotal > opt.maxPartialBytes && !s->closing) {
    // Everyone's unfinished messages together are over the server's budget: the one that
    // just added to them goes.
    ++partialClosed;
    PolicyClose(s, 1013, "too many unfinished messages on the server");
    return false;
  }
  return true;
}

// Handles the whole frames at the start of [data, data+len); returns the bytes used.
size_t RoomServer::Impl::Frames(const std::shared_ptr<Session>& s, char* data, size_t len, double now) {
  const size_t limit = opt.service.limits.maxFrameBytes;
  size_t at = 0;
  while (at < len && !s->dead && !s->broken) {
    net::WsFrameHeader h;
    const net::WsParse r = net::ParseWsHeader(data + at, len - at, h);
    if (r == net::WsParse::Incomplete) break;
    if (r == net::WsParse::Bad || !net::ValidClientHeader(h)) {
      ProtocolError(s);
      break;
    }
    // Far over the frame limit, alone or with the fragments before it: counted, and the
    // connection goes at once. Control frames between fragments are not part of the message.
    const bool control = (h.opcode & 0x08) != 0;
    if (!control && s->message.size() + h.length > 4 * limit) {
      if (!s->forgotten) service.OnBadInput(s->id, room::BadInput::Oversized, now);
      Gone(s);
      break;
    }
    if (len - at - h.headerBytes < h.length) break;
    char* payload = data + at + h.headerBytes;
    const size_t plen = static_cast<size_t>(h.length);
    net::ApplyWsMask(payload, plen, h.mask);
    at += h.headerBytes + plen;
    s->lastHeard = now;
    switch (static_cast<net::WsOp>(h.opcode)) {
      case net::WsOp::Text:
      case net::WsOp::Binary:
        if (s->inMessage) {
          ProtocolError(s);
          break;
        }
        if (h.fin) {
          Deliver(s, payload, plen, h.opcode == static_cast<uint8_t>(net::WsOp::Binary), now);
        } else {
          s->inMessage = true;
          s->messageBinary = h.opcode == static_cast<uint8_t>(net::WsOp::Binary);
          s->message.assign(payload, plen);
        }
        break;
      case net::WsOp::Continuation:
        if (!s->inMessage) {
          ProtocolError(s);
          break;
        }
        s->message.append(payload, plen);
        if (h.fin) {
          s->inMessage = false;
          Deliver(s, s->message.data(), s->message.size(), s->messageBinary, now);
          s->message.clear();
          if (s->message.capacity() > kKeepCapacity) std::string().swap(s->message);
        }
        break;
      case net::WsOp::Ping:
        // Pongs are output like any other: a client that pings and never reads is cut off.
        if (s->Backlog() + plen + 2 > opt.maxBacklogBytes) {
          Overflow(s);
          return at;
        }
        net::AppendWsControl(net::WsOp::Pong, std::string_view(payload, plen), s->pend);
        ScheduleFlush(s);
        break;
      case net::WsOp::Pong:
        break;
      case net::WsOp::Close: {
        s->closeReceived = true;
        // Answer with the peer's own status code, as the closing handshake asks, unless the
        // body is not a close body at all: then the answer is a protocol error.
        const std::string_view body(payload, plen);
        if (net::ValidCloseBody(body)) QueueClose(*s, body.substr(0, 2));
        else QueueClose(*s, net::WsCloseBody(1002, "bad close frame"));
        s->MarkClosing(now);
        ScheduleFlush(s);
        return at;  // nothing after a close frame counts
      }
    }
  }
  return at;
}

// One whole message from the client.
void RoomServer::Impl::Deliver(const std::shared_ptr<Session>& s, const char* data, size_t n, bool binary,
                               double now) {
  if (s->forgotten || s->closing) return;
  origin = now;
  ++framesIn;
  s->partialSince = 0;  // a whole message: the clock for the next one starts when its bytes do
  // Bytes per second: what one sender may make the server relay to each receiver.
  s->inTokens = std::min(opt.inBytesBurst, s->inTokens + (now - s->inLast) * opt.inBytesPerSecond);
  s->inLast = now;
  if (static_cast<double>(n) > s->inTokens) {
    service.OnBadInput(s->id, room::BadInput::OverRate, now);
    return;
  }
  s->inTokens -= static_cast<double>(n);
  if (!binary) {
    service.OnBadInput(s->id, room::BadInput::Malformed, now);
  } else if (n > opt.service.limits.maxFrameBytes) {
    service.OnBadInput(s->id, room::BadInput::Oversized, now);
  } else {
    msgs.clear();
    if (!net::DecodeClientFrame(data, n, msgs)) {
      service.OnBadInput(s->id, room::BadInput::Malformed, now);
    } else {
      current = s->id;
      for (auto& m : msgs) {
        if (s->forgotten) break;
        service.OnMessage(s->id, std::move(m), now);
      }
      current = 0;
    }
  }
}

// A frame no WebSocket client may send: the connection is closed with status 1002.
void RoomServer::Impl::ProtocolError(const std::shared_ptr<Session>& s) {
  if (!s->forgotten) service.OnBadInput(s->id, room::BadInput::Malformed, Now());
  if (s->dead) return;
  s->broken = true;
  s->in.clear();
  s->message.clear();
  s->inMessage = false;
  if (!s->forgotten) {
    s->forgotten = true;
    service.OnDisconnect(s->id, Now());
  }
  StartClose(s, 1002, "protocol error");
}

void RoomServer::Impl::StartClose(const std::shared_ptr<Session>& s, uint16_t code, std::string_view reason) {
  s->MarkClosing(Now());
  QueueClose(*s, net::WsCloseBody(code, reason));
  ScheduleFlush(s);
}

void RoomServer::Impl::QueueClose(Session& s, std::string_view body) {
  if (s.closeSent) return;
  FrameOut(s);
  net::AppendWsControl(net::WsOp::Close, body, s.pend);
  s.closeSent = true;
}

void RoomServer::Impl::ScheduleFlush(const std::shared_ptr<Session>& s) {
  if (s->flushPosted || s->dead) return;
  s->flushPosted = true;
  dirty.push_back(s);
  if (flushAllPosted) return;
  flushAllPosted = true;
  // One handler for every session written to in this turn; it runs after the handlers
  // already queued, so each session gets one write for everything of the turn.
  asio::post(ioc, [this] {
    flushAllPosted = false;
    flushing.swap(dirty);
    for (auto& d : flushing) {
      d->flushPosted = false;
      Flush(d);
    }
    flushing.clear();
    if (pool)
      for (size_t lane = 0; lane < laneBatches.size(); ++lane) pool->Submit(lane, std::move(laneBatches[lane]));
  });
}

// Turns this turn's payload into one binary frame at the end of the pending bytes.
void RoomServer::Impl::FrameOut(Session& s) {
  if (s.out.size() <= kHeaderRoom) return;
  char h[10];
  const size_t hl = net::WriteWsHeader(net::WsOp::Binary, s.out.size() - kHeaderRoom, h);
  std::memcpy(s.out.data() + kHeaderRoom - hl, h, hl);
  if (s.pendAt == s.pend.size()) {
    // Nothing waiting: the payload buffer itself is sent, with no copy.
    s.pend.swap(s.out);
    s.pendAt = kHeaderRoom - hl;
  } else {
    s.pend.append(s.out, kHeaderRoom - hl);
  }
  s.out.clear();
  if (s.pendOrigins.empty()) s.pendOrigins.swap(s.outOrigins);
  else s.pendOrigins.insert(s.pendOrigins.end(), s.outOrigins.begin(), s.outOrigins.end());
  s.outOrigins.clear();
}

void RoomServer::Impl::Flush(const std::shared_ptr<Session>& s) {
  if (s->dead || s->sending) return;  // a write in flight flushes again when it is back
  if (!s->open) {
    if (s->closing) Gone(s);
    return;
  }
  FrameOut(*s);
  if (s->closing) QueueClose(*s, net::WsCloseBody(1000, s->closeReason));
  if (pool && !s->writeWaiting && s->pendAt < s->pend.size()) return Hand(s);
  Write(s);
}

// Gives the pending bytes to a send thread; the session's lane is fixed by its id so that
// its frames leave in order.
void RoomServer::Impl::Hand(const std::shared_ptr<Session>& s) {
  net::SendJob j;
  j.fd = s->sock.native_handle();
  j.at = s->pendAt;
  j.bytes.swap(s->pend);
  j.origins.swap(s->pendOrigins);
  j.owner = s;
  s->pendAt = 0;
  s->sending = true;
  s->flightBytes = j.bytes.size() - j.at;
  laneBatches[s->id % laneBatches.size()].push_back(std::move(j));
}

// Back on the loop thread: what each send thread managed to write.
void RoomServer::Impl::OnSent(std::vector<net::SendJob>& jobs) {
  for (net::SendJob& j : jobs) {
    auto s = std::static_pointer_cast<Session>(j.owner);
    s->sending = false;
    s->flightBytes = 0;
    if (s->dead) {
      error_code ec;
      s->Socket().close(ec);  // held open while the send thread used it
      continue;
    }
    if (j.error != 0 && j.error != EAGAIN) {
      Gone(s);
      continue;
    }
    if (j.at < j.bytes.size()) {
      // The socket is full: the rest waits here for it to drain, ahead of any control
      // frame queued while it was away.
      j.bytes.append(s->pend, s->pendAt);
      s->pend.swap(j.bytes);
      s->pendAt = j.at;
      j.origins.insert(j.origins.end(), s->pendOrigins.begin(), s->pendOrigins.end());
      s->pendOrigins.swap(j.origins);
      Write(s);
    } else {
      Delivered(j.origins);
      // Keep the buffers for the next turn.
      if (s->pend.empty() && j.bytes.capacity() <= kKeepCapacity) {
        j.bytes.clear();
        s->pend.swap(j.bytes);
      }
      if (s->pendOrigins.empty()) s->pendOrigins.swap(j.origins);
      AfterWrite(s);
    }
    Drained(*s);
    if (!s->dead && (s->out.size() > kHeaderRoom || s->pendAt < s->pend.size() || (s->closing && !s->closeSent)))
      ScheduleFlush(s);
  }
}

// Hands the pending bytes to the socket; what it cannot take now waits for it to drain.
void RoomServer::Impl::Write(const std::shared_ptr<Session>& s) {
  if (s->dead || s->writeWaiting) return;
  const int err = net::SendPending(s->sock.native_handle(), s->pend, s->pendAt);
  Drained(*s);
  if (err) {
    if (err == EAGAIN) {
      s->writeWaiting = true;
      s->sock.async_wait(tcp::socket::wait_write, [this, s](error_code ec) {
        s->writeWaiting = false;
        if (s->dead) return;
        if (ec) return Gone(s);
        Write(s);
      });
      return;
    }
    return Gone(s);
  }
  if (!s->pend.empty()) {
    Delivered(s->pendOrigins);
    s->pend.clear();
    s->pendAt = 0;
    if (s->pend.capacity() > kKeepCapacity) std::string().swap(s->pend);
  }
  AfterWrite(s);
}

// One frame batch written whole: its messages' relay times are counted.
void RoomServer::Impl::Delivered(std::vector<double>& origins) {
  ++framesOut;
  const double now = Now();
  for (double o : origins) period.Add(now - o);
  origins.clear();
}

// Both sides have said goodbye: the socket can go. A stream that no longer parses cannot
// carry the peer's answer, so the server ends its side and waits for the peer's end.
void RoomServer::Impl::AfterWrite(const std::shared_ptr<Session>& s) {
  if (s->closeSent && s->closeReceived) {
    Gone(s);
  } else if (s->closeSent && s->broken && !s->finSent) {
    s->finSent = true;
    ::shutdown(s->sock.native_handle(), SHUT_WR);
  }
}

void RoomServer::Impl::Gone(const std::shared_ptr<Session>& s) {
  if (s->dead) return;
  s->dead = true;
  partialTotal -= s->heldPartial;
  s->heldPartial = 0;
  error_code ec;
  // A send thread may be writing to the socket: it is closed when that write is back.
  if (!s->sending) s->Socket().close(ec);
  if (s->open && !s->forgotten) {
    s->forgotten = true;
    service.OnDisconnect(s->id, Now());
  }
  sessions.Erase(s->id);
  if (stopping && sessions.empty()) Finish();
}

}  // namespace ys
