// Work in two threads: one makes batches, the other takes them in order, a few at most waiting
// between them. For big directories: the kernel's reading, or working out a million names'
// aliases, goes on while the names worked out before are judged.
#pragma once
#include <signal.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// make(hand) runs in a thread of its own and calls hand(batch) for each batch it makes; take
// is called here with each, in order. The thread takes no signal: they stay with this one.
// Where the work is too small to be worth a thread (apart false), both run here in turn.
template <typename Batch, typename Make, typename Take>
void inTwoThreads(bool apart, Make make, Take take) {
  if (!apart) return make([&](Batch&& batch) { take(batch); });
  constexpr size_t waitingAtMost = 4;
  std::mutex lock;
  std::condition_variable changed;
  std::deque<Batch> ready;
  bool finished = false;
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  std::thread maker([&] {
    make([&](Batch&& batch) {
      std::unique_lock<std::mutex> held(lock);
      changed.wait(held, [&] { return ready.size() < waitingAtMost; });
      ready.push_back(std::move(batch));
      changed.notify_all();
    });
    std::lock_guard<std::mutex> held(lock);
    finished = true;
    changed.notify_all();
  });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  for (;;) {
    Batch batch;
    {
      std::unique_lock<std::mutex> held(lock);
      changed.wait(held, [&] { return !ready.empty() || finished; });
      if (ready.empty()) break;
      batch = std::move(ready.front());
      ready.pop_front();
      changed.notify_all();
    }
    take(batch);
  }
  maker.join();
}
