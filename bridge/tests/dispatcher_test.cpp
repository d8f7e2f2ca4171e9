/*
 * Runs a Dispatcher with a real router and worker pool, while the test thread plays the main
 * thread. Tasks posted to MainThread wait in a queue until spinUntil runs them, so worker answers
 * and events are delivered only while a test spins. The tests cover concurrent requests, failures,
 * the order of events and replies, and operations that run on the main thread.
 */
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge/dispatcher.h"

namespace nubo::bridge {
namespace {

struct Delivered {
  std::string channel;
  Json payload;
};

// The answer document the page script would parse.
Json read(const std::string& document) { return Json::parse(document); }

// The test thread's stand-in for the host's main loop: tasks posted from any thread run, in
// the order posted, when the test thread spins.
class MainThread {
 public:
  void post(std::function<void()> task) {
    // Workers post while the test thread spins, so the queue is touched only under the lock.
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }

  // Runs posted tasks until `done` holds.
  template <typename Done>
  void spinUntil(Done done) {
    // A lost answer makes the test fail after ten seconds instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      std::deque<std::function<void()>> batch;
      {
        // The batch is taken under the lock but run after its release: a task that posts again
        // would otherwise lock the same mutex twice. Tasks posted meanwhile wait for the next
        // round, which keeps their order.
        std::lock_guard lock(mutex_);
        batch.swap(tasks_);
      }
      if (batch.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      for (auto& task : batch) task();
    }
    // A fatal failure returns from this helper only; the test that called it carries on with its
    // next line.
    ASSERT_TRUE(done());
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

class DispatcherTest : public ::testing::Test {
 protected:
  template <typename Done>
  void spinUntil(Done done) {
    mainThread.spinUntil(done);
  }

  // The members up to `trace` are declared before the dispatcher because it is built from
  // references to the router and the pool, and its two callbacks use the queue and the trace.
  Router router;
  WorkerPool workers{16};
  MainThread mainThread;
  std::vector<std::string> trace;  // touched on the main thread only
  Dispatcher dispatcher{router, workers, [this](std::function<void()> task) { mainThread.post(std::move(task)); },
                        [this](const std::string& channel, const Json& payload) {
                          // Gives entries such as "event progress 3", in the order of delivery.
                          trace.push_back("event " + channel + " " + payload.dump());
                        }};
  const std::thread::id mainId = std::this_thread::get_id();
};

TEST_F(DispatcherTest, ConcurrentRequestsAnsweredOutOfOrderEachReachTheirCaller) {
  router.add("test", "sleep", [](const Call& call) -> Reply {
    // Holds its worker for the time asked, so the requests finish in a different order from the
    // one they were sent in.
    std::this_thread::sleep_for(std::chrono::milliseconds(call.args["ms"].get<int>()));
    return call.args["n"];
  });
  std::map<int, Json> answers;
  std::vector<int> order;
  for (int n = 0; n < 10; ++n) {
    // The first request sleeps longest: n = 0 waits 200 ms and n = 9 only 20 ms.
    dispatcher.dispatch("test", "sleep", Json{{"n", n}, {"ms", (10 - n) * 20}}, [&, n](std::string answer) {
      // Completions run on the test thread, so `answers` and `order` need no lock.
      EXPECT_EQ(std::this_thread::get_id(), mainId);
      EXPECT_FALSE(answers.contains(n)) << "answered twice";
      answers[n] = read(answer).at("value");
      order.push_back(n);
    });
  }
  spinUntil([&] { return answers.size() == 10; });
  // Each handler echoes its own n, so an answer delivered to the wrong caller would show up here.
  for (int n = 0; n < 10; ++n) EXPECT_EQ(answers[n], n);
  // Run one after another in the order sent, request 0 would answer first; only overlapping runs
  // let a shorter one overtake it.
  EXPECT_NE(order.front(), 0) << "the slowest request should not answer first";
}

TEST_F(DispatcherTest, ErrorsAndFailuresReachTheCallerAsTextWithTheirCode) {
  router.add("test", "fail",
             [](const Call&) -> Reply { return fail(FailureCode::failed, "database sqlite:x not loaded"); });
  // `at` throws for a key that is not there, and Route::answer turns the exception into a failure
  // coded "failed".
  router.add("test", "throw", [](const Call& call) -> Reply { return call.args.at("missing"); });
  std::map<std::string, Json> replies;
  // Three ways to fail: a returned failure, an exception, and a name with no route. The last one
  // completes inside dispatch, before any spinning.
  for (const char* operation : {"fail", "throw", "absent"}) {
    dispatcher.dispatch("test", operation, Json::object(),
                        [&, operation](std::string answer) { replies.emplace(operation, read(answer)); });
  }
  spinUntil([&] { return replies.size() == 3; });
  // The whole document is compared, so a sqliteCode or reason member appearing without cause would
  // fail the test.
  EXPECT_EQ(replies.at("fail"),
            Json::parse(R"({"ok":false,"error":"database sqlite:x not loaded","code":"failed"})"));
  EXPECT_EQ(replies.at("throw").at("ok"), false);
  // Only part of the text is matched, because the JSON library puts its own exception label before
  // it.
  EXPECT_THAT(replies.at("throw").at("error").get<std::string>(), ::testing::HasSubstr("key 'missing' not found"));
  EXPECT_EQ(replies.at("throw").at("code"), "failed");
  EXPECT_EQ(replies.at("absent"),
            Json::parse(R"({"ok":false,"error":"unknown host operation test.absent","code":"unknownCommand"})"));
}

TEST_F(DispatcherTest, EventsOfAnOperationArriveInOrderBeforeItsReply) {
  router.add("test", "progress", [](const Call& call) -> Reply {
    for (int piece = 0; piece < 50; ++piece) call.emit("progress", piece);
    return "done";
  });
  bool answered = false;
  dispatcher.dispatch("test", "progress", Json::object(), [&](std::string answer) {
    // Replies and events go into the same trace, so a single sequence shows their relative order.
    trace.push_back("reply " + read(answer).at("value").get<std::string>());
    answered = true;
  });
  spinUntil([&] { return answered; });
  // 50 events and one reply; fatal, because the entries are indexed below.
  ASSERT_EQ(trace.size(), 51u);
  for (int piece = 0; piece < 50; ++piece) EXPECT_EQ(trace[piece], "event progress " + std::to_string(piece));
  EXPECT_EQ(trace.back(), "reply done");
}

TEST_F(DispatcherTest, MainThreadOperationsRunOnTheCallersThread) {
  std::thread::id ranOn;
  router.add("window", "destroy", [&](const Call&) -> Reply {
    ranOn = std::this_thread::get_id();
    // Becomes a JSON null, which is a successful answer and not a failure.
    return nullptr;
  }, Runs::onMainThread);
  bool answered = false;
  // A main-thread operation completes before dispatch returns, so the spin below finds `answered`
  // already set.
  dispatcher.dispatch("window", "destroy", Json::object(), [&](std::string) { answered = true; });
  spinUntil([&] { return answered; });
  EXPECT_EQ(ranOn, mainId);
}

}  // namespace
}  // namespace nubo::bridge
