// Jobs per second through the core job manager: short asynchronous jobs
// (flag 4, run on the pool) and short synchronous jobs (run in the callers'
// threads once granted a slot), with 1, 4 and 16 workers or slots. The peer
// is a plain mutex-and-condition thread pool doing the same work, so the
// manager's cost is read as a ratio.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "pyx/condition.h"
#include "service/corejob.h"
#include "service/corejobmanager.h"

namespace {

struct Batch {
  std::atomic<int64_t> left{0};
  pyx::OCondition done;
  void Finished() {
    if (left.fetch_sub(1, std::memory_order_acq_rel) == 1) done.set();
  }
};

class ShortJob : public CxCoreJob {
 public:
  ShortJob(CxCoreJobManager& m, uint32_t flags, const void* view, Batch* batch)
      : CxCoreJob(kbu::OUString(), view, m, flags), batch_(batch) {}
  void Run() override {
    benchmark::DoNotOptimize(sink_ += 1);
    if (batch_) batch_->Finished();
  }

 private:
  Batch* batch_;
  int64_t sink_ = 0;
};

constexpr int kBatch = 2000;
int gViews[16];

void BM_AsynchronousJobs(benchmark::State& state) {
  CxCoreJobManager m;
  m.SetMaxThreadCount(static_cast<uint32_t>(state.range(0)));
  for (auto _ : state) {
    Batch batch;
    batch.left = kBatch;
    for (int i = 0; i < kBatch; ++i)
      (new ShortJob(m, CxCoreJob::DeletedByManager, &gViews[i % 16], &batch))->Schedule();
    batch.done.wait();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_AsynchronousJobs)->Arg(1)->Arg(4)->Arg(16)->UseRealTime();

// One manager shared by the benchmark's threads; each thread is one caller.
CxCoreJobManager* gShared = nullptr;

void BM_SynchronousJobs(benchmark::State& state) {
  if (state.thread_index() == 0) {
    gShared = new CxCoreJobManager;
    gShared->SetMaxThreadCount(static_cast<uint32_t>(state.threads()));
  }
  // The framework starts all threads' loops together, after the setup above.
  for (auto _ : state) {
    ShortJob job(*gShared, CxCoreJob::Synchronous, &gViews[state.thread_index() % 16], nullptr);
    job.Schedule();
  }
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) {
    delete gShared;
    gShared = nullptr;
  }
}
BENCHMARK(BM_SynchronousJobs)->Threads(1)->Threads(4)->Threads(16)->UseRealTime();

// The peer: a fixed pool over one locked deque. Like flag-4 jobs, each task is
// allocated by the scheduling thread and deleted by the worker that ran it.
struct PlainTask {
  virtual ~PlainTask() = default;
  virtual void Run() = 0;
};

struct BatchTask : PlainTask {
  explicit BatchTask(Batch* b) : batch(b) {}
  void Run() override { batch->Finished(); }
  Batch* batch;
};

class PlainPool {
 public:
  explicit PlainPool(int threads) {
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Loop(); });
  }
  ~PlainPool() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    cv_.notify_all();
    for (auto& w : workers_) w.join();
  }
  void Post(std::unique_ptr<PlainTask> task) {
    {
      std::lock_guard<std::mutex> lock(m_);
      tasks_.push_back(std::move(task));
    }
    cv_.notify_one();
  }

 private:
  void Loop() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
      cv_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      std::unique_ptr<PlainTask> task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task->Run();
      task.reset();
      lock.lock();
    }
  }
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::unique_ptr<PlainTask>> tasks_;
  std::vector<std::thread> workers_;
  bool stop_ = false;
};

void BM_PlainPoolPeer(benchmark::State& state) {
  PlainPool pool(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Batch batch;
    batch.left = kBatch;
    for (int i = 0; i < kBatch; ++i) pool.Post(std::make_unique<BatchTask>(&batch));
    batch.done.wait();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_PlainPoolPeer)->Arg(1)->Arg(4)->Arg(16)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
