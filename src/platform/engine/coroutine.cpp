// coroutine.cpp - how each wait records itself in the routine's promise.
#include "platform/engine/coroutine.h"

#include "platform/engine/world.h"

namespace ys {

namespace {
// Each co_await in a routine overwrites the promise's wait record, and the returned awaiter always
// suspends, leaving the World to read the record and resume. Without a World, frame and clock both
// count as 0.
int64_t FrameOf(World* w) { return w ? w->time().frameCount : 0; }
}  // namespace

using P = Coroutine::promise_type;

P::Awaiter P::await_transform(WaitForSeconds w) {
  // The deadline is absolute: at time 12.5, waiting 2 seconds stores 14.5.
  wait = {WaitKind::Seconds, (world ? world->time().time : 0) + w.seconds, FrameOf(world), 0, false, {}};
  return {};
}
P::Awaiter P::await_transform(WaitForSecondsRealtime w) {
  wait = {WaitKind::Realtime, (world ? world->time().realtimeSinceStartup : 0) + w.seconds, FrameOf(world), 0, false, {}};
  return {};
}
P::Awaiter P::await_transform(WaitForEndOfFrame) {
  wait = {WaitKind::EndOfFrame, 0, FrameOf(world), 0, false, {}};
  return {};
}
P::Awaiter P::await_transform(NextFrame) {
  wait = {WaitKind::NextFrame, 0, FrameOf(world), 0, false, {}};
  return {};
}
P::Awaiter P::await_transform(WaitUntil w) {
  wait = {WaitKind::Until, 0, FrameOf(world), 0, false, std::move(w.condition)};
  return {};
}
P::Awaiter P::await_transform(WaitWhile w) {
  // Shares the Until kind; invert makes the wait last while the condition holds.
  wait = {WaitKind::Until, 0, FrameOf(world), 0, true, std::move(w.condition)};
  return {};
}
P::Awaiter P::await_transform(RoutineHandle h) {
  wait = {WaitKind::Routine, 0, FrameOf(world), h.id, false, {}};
  return {};
}

}  // namespace ys
