/*
 * Counts a screen timer down in whole ticks and posts its event at each expiry until the repeat
 * count is used up.
 */
#include "Cell/Timer.h"

#include "Cell/UIFW.h"

namespace {

uint32_t PeriodTicks(uint32_t intervalMs) {
    // Rounds down, but not to 0: 250 ms gives 2 ticks and 50 ms gives 1.
    uint32_t ticks = intervalMs / 100;
    return ticks ? ticks : 1;
}

// 0 counts as one expiry; any negative count as endless.
int32_t RepeatCount(int32_t count) {
    if (count == 0) return 1;
    return count < 0 ? -1 : count;
}

}  // namespace

Timer::Timer(int32_t owner, uint32_t eventId, uint32_t intervalMs, int32_t repeatCount, int32_t mode)
    : owner_(owner),
      repeatCount_(RepeatCount(repeatCount)),
      remainingTicks_(PeriodTicks(intervalMs)),
      periodTicks_(remainingTicks_),
      eventId_(eventId),
      mode_(mode) {}

void Timer::Restart(uint32_t intervalMs, int32_t repeatCount) {
    repeatCount_ = RepeatCount(repeatCount);
    periodTicks_ = remainingTicks_ = PeriodTicks(intervalMs);
}

void Timer::Tick() {
    if (repeatCount_ == 0 || remainingTicks_ == 0) return;
    if (--remainingTicks_ != 0) return;
    const UIEventRecord record = {eventId_, 0, 0};
    UIFW_PostEvent(&record, UIEVENT_KIND_TIMER, mode_ == 1 ? owner_ : -1);
    if (repeatCount_ != -1) --repeatCount_;
    // After the last expiry remainingTicks_ stays 0: 300 ms with count 2 posts on ticks 3 and 6,
    // then nothing.
    if (repeatCount_ != 0) remainingTicks_ = periodTicks_;
}
